#include "document/loadedblocks.h"

#include <algorithm>
#include <QChar>

namespace qm::blocks {

bool breaksBlock(char16_t c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

bool splitsWell(QStringView text, qsizetype at) {
  const QChar c = text[at];
  if (c.isLowSurrogate() || c.unicode() == 0x200D ||
      (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F))
    return false;
  if (at > 0 && text[at - 1].unicode() == 0x200D)
    return false;
  const QChar::Category category = c.category();
  return category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
         category != QChar::Mark_Enclosing;
}

qsizetype pieceEnd(const QString& text, qsizetype from) {
  qsizetype end = qMin(text.size(), from + kLoadPiece);
  while (end < text.size() && end > from + 1 &&
         (text.at(end - 1) == QLatin1Char('\r') || text.at(end - 1).isHighSurrogate()))
    --end;
  return end;
}

QString fromDocumentText(QString text) {
  // A document hands out its block breaks as paragraph separators; line
  // breaks inside a block are line separators. One pass for both: a large
  // text is read out for every save and search.
  if (text.isEmpty())
    return text;
  char16_t* const units = reinterpret_cast<char16_t*>(text.data());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (units[i] == QChar::ParagraphSeparator || units[i] == kJoinedBreak)
      units[i] = u'\n';
  }
  return text;
}

namespace {

// Whether the line that starts at `start` is longer than kBlockChars: it
// then starts a block of its own. A look at kBlockChars characters at most.
bool startsLongLine(QStringView all, qsizetype start) {
  const qsizetype end = qMin(all.size(), start + kBlockChars + 1);
  for (qsizetype j = start; j < end; ++j) {
    if (breaksBlock(all[j].unicode()))
      return false;
  }
  return end - start > kBlockChars;
}

} // namespace

std::vector<LoadedBlocks::Part> LoadedBlocks::convert(QStringView all, qsizetype from,
                                                      qsizetype to) {
  Q_ASSERT(0 <= from && from <= to && to <= all.size());
  m_parts.clear();
  m_partStart = 0;
  m_out = QString(to - from, Qt::Uninitialized);
  m_to = reinterpret_cast<char16_t*>(m_out.data());
  const char16_t* const units = all.utf16();
  qsizetype start = from;
  for (qsizetype i = from; i < to; ++i) {
    const char16_t c = units[i];
    if (!breaksBlock(c))
      continue;
    line(all, start, i, true);
    if (c != u'\n' && c != u'\r') {
      // These break blocks in a document too.
      put(c);
      endBlock();
    } else {
      if (c == u'\r' && i + 1 < to && units[i + 1] == u'\n')
        ++i;
      if (m_chars >= kBlockChars || startsLongLine(all, i + 1)) {
        put(u'\n');
        endBlock();
      } else {
        put(kJoinedBreak);
        ++m_chars;
      }
    }
    m_lineChars = 0;
    m_lineKnown = false;
    start = i + 1;
  }
  line(all, start, to, false);
  finishPart(false);
  return std::move(m_parts);
}

// The characters [start, end) of a line, the whole rest of it when
// `complete`.
void LoadedBlocks::line(QStringView all, qsizetype start, qsizetype end, bool complete) {
  QStringView text = all.mid(start, end - start);
  if (!m_lineKnown) {
    qsizetype length = m_lineChars + text.size();
    for (qsizetype j = end;
         !complete && j < all.size() && length <= kLongLine && !breaksBlock(all[j].unicode()); ++j)
      ++length;
    m_long = length > kLongLine;
    m_lineKnown = true;
  }
  m_lineChars += text.size();
  if (!m_long) {
    append(text);
    return;
  }
  // A cut that would fall at the end of this piece waits for the next one,
  // which may start with a mark that must stay with the character before.
  qsizetype done = 0;
  cutsIn(text, qMax<qsizetype>(0, kPieceChars - m_chars), [&](qsizetype at) {
    append(text.mid(done, at - done));
    done = at;
    softBreak();
  });
  append(text.mid(done));
}

void LoadedBlocks::append(QStringView text) {
  std::copy(text.utf16(), text.utf16() + text.size(), m_to);
  m_to += text.size();
  m_chars += text.size();
  m_position += text.size();
}

void LoadedBlocks::put(char16_t c) {
  *m_to++ = c;
  ++m_position;
}

void LoadedBlocks::softBreak() {
  finishPart(true);
  m_soft.push_back(int(m_position));
  ++m_position;
  endBlock();
}

void LoadedBlocks::finishPart(bool softBreak) {
  const qsizetype done = m_to - reinterpret_cast<const char16_t*>(m_out.constData());
  if (m_partStart == 0 && !softBreak) {
    // The whole piece, as a text without long lines always is.
    m_out.truncate(done);
    m_parts.push_back({std::move(m_out), false});
  } else {
    // The parts go into the document before the next piece is converted.
    m_parts.push_back(
        {QString::fromRawData(m_out.constData() + m_partStart, done - m_partStart), softBreak});
  }
  m_partStart = done;
}

void LoadedBlocks::endBlock() {
  m_chars = 0;
}

} // namespace qm::blocks
