#include "search/widthfold.h"

#include <algorithm>
#include <QChar>

namespace qm::search {

namespace {

// Every BMP unit's folded form, worked out once from Qt's decomposition
// data: a unit whose decomposition is tagged <wide> or <narrow> and is a
// single character folds to that character.
const std::vector<char16_t>& widthTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0x10000);
    for (char32_t u = 0; u < 0x10000; ++u) {
      t[u] = char16_t(u);
      if (QChar::isSurrogate(u))
        continue;
      const QChar::Decomposition tag = QChar::decompositionTag(u);
      if (tag != QChar::Wide && tag != QChar::Narrow)
        continue;
      const QString d = QChar::decomposition(u);
      if (d.size() == 1)
        t[u] = d.at(0).unicode();
    }
    return t;
  }();
  return table;
}

// The one character that `base` and the combining `mark` compose to, or 0.
char16_t compose(char16_t base, char16_t mark) {
  const QChar pair[2] = {QChar(base), QChar(mark)};
  const QString composed = QString(pair, 2).normalized(QString::NormalizationForm_C);
  return composed.size() == 1 ? composed.at(0).unicode() : 0;
}

} // namespace

char16_t foldWidth(char16_t unit) {
  return widthTable()[unit];
}

bool foldInto(QStringView text, QString& out, std::vector<qsizetype>* joins) {
  const std::vector<char16_t>& table = widthTable();
  const qsizetype start = out.size();
  out.resize(start + text.size());
  char16_t* o = reinterpret_cast<char16_t*>(out.data()) + start;
  qsizetype j = 0;
  bool changed = false;
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    const char16_t f = table[c];
    if (f != c) {
      changed = true;
      // A mark that was half-width joins the character before it.
      if (j > 0 && QChar::combiningClass(char32_t(f)) != 0) {
        if (const char16_t joined = compose(o[j - 1], f)) {
          o[j - 1] = joined;
          if (joins)
            joins->push_back(j - 1);
          continue;
        }
      }
    }
    o[j++] = f;
  }
  out.truncate(start + j);
  return changed;
}

FoldedText::FoldedText(const QString& text) {
  const std::vector<char16_t>& table = widthTable();
  // Most text has nothing to fold; it then shares the original's buffer.
  const auto first = std::find_if(text.cbegin(), text.cend(),
                                  [&](QChar c) { return table[c.unicode()] != c.unicode(); });
  if (first == text.cend()) {
    m_text = text;
    return;
  }
  m_text.reserve(text.size());
  m_changed = foldInto(text, m_text, &m_joins);
}

qsizetype FoldedText::toOriginal(qsizetype folded) const {
  Q_ASSERT(folded >= 0 && folded <= m_text.size());
  const auto before = std::lower_bound(m_joins.begin(), m_joins.end(), folded);
  return folded + (before - m_joins.begin());
}

qsizetype FoldedText::toFolded(qsizetype original) const {
  Q_ASSERT(original >= 0);
  // Join k takes the original units at m_joins[k] + k and one after.
  qsizetype lo = 0;
  qsizetype hi = qsizetype(m_joins.size());
  while (lo < hi) {
    const qsizetype mid = (lo + hi) / 2;
    if (m_joins[size_t(mid)] + mid + 1 < original)
      lo = mid + 1;
    else
      hi = mid;
  }
  // `lo` joins lie wholly before `original`; one whose second half is at
  // `original` is not among them, which puts `original` after the joined
  // character.
  return original - lo;
}

} // namespace qm::search
