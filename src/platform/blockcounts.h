#pragma once

#include <QtGlobal>
#include <vector>

namespace qm {

// One number per block of a document, in block order: the blocks' byte
// counts. Four bytes a block, in a gap buffer: replacing the entries of the
// blocks an edit touched costs those entries plus the distance from the
// previous edit, so a run of edits in one place of a long document never
// moves the rest. (A block of a QTextDocument holds fewer than 2^31
// characters and each takes at most two bytes, so its count fits.)
class BlockCounts {
public:
  qsizetype size() const { return qsizetype(m_data.size()) - (m_gapEnd - m_gapStart); }
  quint32 at(qsizetype index) const {
    return m_data[size_t(index < m_gapStart ? index : index + (m_gapEnd - m_gapStart))];
  }

  // Takes out the entries [from, from + count) and returns their sum; what
  // insert() adds next goes in their place.
  qint64 take(qsizetype from, qsizetype count);
  // Adds an entry at the place of the last take(), after those added since.
  void insert(quint32 value);
  // Replaces every entry.
  void assign(std::vector<quint32> values);

private:
  void moveGap(qsizetype to);

  std::vector<quint32> m_data;
  qsizetype m_gapStart = 0;
  qsizetype m_gapEnd = 0;
};

} // namespace qm
