/*
 * Keeps the numbers in one array with a movable hole in it. Taking entries out brings the hole to
 * them and widens it over them, and adding fills it from the front, so a replacement calls take()
 * first and then insert() once per new entry.
 */
#include "platform/blockcounts.h"

#include <algorithm>
#include <cstring>

namespace qm {

void BlockCounts::moveGap(qsizetype to) {
  quint32* const data = m_data.data();
  const qsizetype gap = m_gapEnd - m_gapStart;
  // With the gap at 5 to 8, moving to 2 shifts entries 2, 3 and 4 up to 5, 6 and 7.
  if (to < m_gapStart) {
    std::memmove(data + to + gap, data + to, size_t(m_gapStart - to) * sizeof(quint32));
  } else if (to > m_gapStart) {
    std::memmove(data + m_gapStart, data + m_gapEnd, size_t(to - m_gapStart) * sizeof(quint32));
  }
  m_gapStart = to;
  m_gapEnd = to + gap;
}

qint64 BlockCounts::take(qsizetype from, qsizetype count) {
  moveGap(from);
  qint64 sum = 0;
  for (qsizetype i = 0; i < count; ++i)
    sum += m_data[size_t(m_gapEnd + i)];
  m_gapEnd += count;
  return sum;
}

void BlockCounts::insert(quint32 value) {
  if (m_gapStart == m_gapEnd) {
    // Room for half as many again, so that growing stays linear overall.
    const size_t oldSize = m_data.size();
    const size_t extra = std::max<size_t>(oldSize / 2, 64);
    m_data.resize(oldSize + extra);
    quint32* const data = m_data.data();
    // The entries behind the gap go to the array's new end, which opens the gap by `extra`.
    const size_t tail = oldSize - size_t(m_gapEnd);
    std::memmove(data + m_gapEnd + extra, data + m_gapEnd, tail * sizeof(quint32));
    m_gapEnd += qsizetype(extra);
  }
  m_data[size_t(m_gapStart++)] = value;
}

void BlockCounts::assign(std::vector<quint32> values) {
  m_data = std::move(values);
  m_gapStart = m_gapEnd = qsizetype(m_data.size());
}

} // namespace qm
