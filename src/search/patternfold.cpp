#include "search/patternfold.h"

#include "search/widthfold.h"

namespace qm::search {

QString foldPatternWidths(const QString& pattern) {
  QString out;
  out.reserve(pattern.size() + 16);
  QString run; // non-ASCII literal characters waiting to be folded together
  bool quoted = false;

  // Folded characters that are ASCII are written by code point, which is a
  // literal wherever it stands (inside a class too); inside a quote the
  // quote is closed around it.
  auto flush = [&] {
    if (run.isEmpty())
      return;
    QString folded;
    foldInto(run, folded, nullptr);
    for (const QChar c : folded) {
      if (c.unicode() >= 0x80) {
        out += c;
        continue;
      }
      const QString code = QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
      out += quoted ? QStringLiteral("\\E") + code + QStringLiteral("\\Q") : code;
    }
    run.clear();
  };

  const qsizetype n = pattern.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = pattern.at(i);
    const QChar next = i + 1 < n ? pattern.at(i + 1) : QChar();
    if (c.unicode() >= 0x80) {
      run += c;
      continue;
    }
    if (c == QLatin1Char('\\') && i + 1 < n) {
      flush();
      if (quoted) {
        // Inside a quote only "\E" means anything.
        out += c;
        if (next == QLatin1Char('E')) {
          out += next;
          ++i;
          quoted = false;
        }
        continue;
      }
      if (next.unicode() >= 0x80) {
        run += next; // an escaped literal: the escape is of no more use
        ++i;
        continue;
      }
      out += c;
      out += next;
      ++i;
      quoted = next == QLatin1Char('Q');
      continue;
    }
    flush();
    out += c;
  }
  flush();
  return out;
}

} // namespace qm::search
