/*
 * Parses a replacement once into literal and group pieces, which expand() joins for each match. A
 * plain search gives a single literal piece, so expand() needs no case for it.
 */
#include "search/replacement.h"

#include <utility>

namespace qm::search {

Replacement::Replacement(const QString& text, bool regex) {
  if (!regex) {
    m_pieces.push_back({text});
    return;
  }
  QString literal;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    const bool escape = c == QLatin1Char('\\') || c == QLatin1Char('$');
    // A backslash or dollar sign at the very end has nothing to escape and stays literal.
    if (!escape || i + 1 == n) {
      literal += c;
      continue;
    }
    const QChar next = text.at(i + 1);
    const bool digit = next >= QLatin1Char('0') && next <= QLatin1Char('9');
    // The next character is not consumed, so it can still begin an escape: "$\t" gives a dollar
    // sign and a tab.
    if (c == QLatin1Char('$') && !digit) {
      literal += c;
      continue;
    }
    ++i;
    if (digit) {
      // A group is one digit: "a$12" becomes the literal "a", group 1 and the literal "2".
      const int group = next.unicode() - '0';
      if (!literal.isEmpty())
        m_pieces.push_back({std::exchange(literal, QString())});
      m_pieces.push_back({QString(), group});
      m_highestGroup = qMax(m_highestGroup, group);
    } else if (next == QLatin1Char('n')) {
      literal += QLatin1Char('\n');
    } else if (next == QLatin1Char('t')) {
      literal += QLatin1Char('\t');
    } else if (next == QLatin1Char('\\') || next == QLatin1Char('$')) {
      literal += next;
    } else {
      literal += c;
      literal += next;
    }
  }
  // An empty replacement still gets one empty piece.
  if (!literal.isEmpty() || m_pieces.empty())
    m_pieces.push_back({literal});
}

QString Replacement::expand(const Match& match, const QString& text) const {
  Q_ASSERT(match.found() && match.from() >= 0 && match.to() <= text.size());
  QString out;
  for (const Piece& piece : m_pieces) {
    if (piece.group < 0) {
      out += piece.literal;
      continue;
    }
    // A group the match does not have expands to nothing, as does one with a negative start below.
    if (size_t(piece.group) >= match.captures.size())
      continue;
    const auto [from, to] = match.captures[size_t(piece.group)];
    if (from >= 0)
      out += QStringView(text).mid(from, to - from);
  }
  return out;
}

} // namespace qm::search
