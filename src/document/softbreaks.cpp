#include "document/softbreaks.h"

#include <algorithm>
#include <QTextBlock>
#include <QTextDocument>

namespace qm {

namespace {

constexpr int kSoftProperty = QTextFormat::UserProperty + 933;

} // namespace

QTextCharFormat SoftBreaks::format() {
  QTextCharFormat soft;
  soft.setProperty(kSoftProperty, true);
  return soft;
}

bool SoftBreaks::isSoft(const QTextCharFormat& format) {
  return format.hasProperty(kSoftProperty);
}

void SoftBreaks::makeHard(QTextCharFormat& format) {
  format.clearProperty(kSoftProperty);
}

SoftBreaks::SoftBreaks(const QTextDocument* document, std::vector<int> positions)
    : m_document(document), m_positions(std::move(positions)) {
  Q_ASSERT(std::is_sorted(m_positions.begin(), m_positions.end()));
}

bool SoftBreaks::at(int position) const {
  return std::binary_search(m_positions.begin(), m_positions.end(), position);
}

qsizetype SoftBreaks::before(int position) const {
  return std::lower_bound(m_positions.begin(), m_positions.end(), position) - m_positions.begin();
}

// The soft break with index i, at document position p_i, adds no text
// position: the document positions just before and just after it both stand
// for text position p_i - i. A text position t lies after the breaks with
// p_i - i < t, and before or after those with p_i - i == t, as asked.
int SoftBreaks::toDocument(qsizetype position, Side side) const {
  qsizetype lo = 0;
  qsizetype hi = count();
  while (lo < hi) {
    const qsizetype mid = (lo + hi) / 2;
    const qsizetype key = m_positions[size_t(mid)] - mid;
    if (key < position || (side == Side::After && key == position))
      lo = mid + 1;
    else
      hi = mid;
  }
  return int(position + lo);
}

QString SoftBreaks::strip(QString text, int from) const {
  auto it = std::lower_bound(m_positions.begin(), m_positions.end(), from);
  const auto end = std::lower_bound(it, m_positions.end(), from + int(text.size()));
  if (it == end)
    return text;
  QChar* const data = text.data();
  qsizetype to = *it - from;
  for (; it != end; ++it) {
    const qsizetype next = (it + 1 == end) ? text.size() : *(it + 1) - from;
    const qsizetype start = *it - from + 1;
    std::copy(data + start, data + next, data + to);
    to += next - start;
  }
  text.truncate(to);
  return text;
}

// The breaks inside the changed range go; those after it move; the
// separators the change put in are looked at, each in the block it ends
// (a block's character format is that of the separator before it).
SoftBreaks::Change SoftBreaks::update(int position, int removed, int added) {
  const auto first = std::lower_bound(m_positions.begin(), m_positions.end(), position);
  const auto last = std::lower_bound(first, m_positions.end(), position + removed);
  const int shift = added - removed;
  for (auto it = last; it != m_positions.end(); ++it)
    *it += shift;
  std::vector<int> found;
  const int end = qMin(position + added, m_document->characterCount() - 1);
  for (QTextBlock block = m_document->findBlock(qBound(0, position, end)).next();
       block.isValid() && block.position() - 1 < end; block = block.next()) {
    const int separator = block.position() - 1;
    if (separator >= position && isSoft(block.charFormat()))
      found.push_back(separator);
  }
  const Change change{position - (first - m_positions.begin()), removed - (last - first),
                      added - qsizetype(found.size())};
  const auto at = m_positions.erase(first, last);
  m_positions.insert(at, found.begin(), found.end());
  return change;
}

} // namespace qm
