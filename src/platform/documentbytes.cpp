/*
 * Keeps the CP932 byte count of each block's text and their sum in step with a document, so that
 * sizes and offsets need no full conversion. Edits replace just the counts of the blocks they
 * touched; queries add up stored counts and convert text only where a range cuts through a block.
 * Breaks between blocks are not in the counts: they are added on reading, two bytes each, or none
 * for a soft one.
 */
#include "platform/documentbytes.h"

#include "format/cp932.h"
#include "platform/softbreaks.h"

#include <QTextBlock>
#include <QTextDocument>

namespace qm {

namespace {

quint32 bytesOf(const QTextBlock& block) {
  return quint32(cp932::byteCount(block.text()));
}

} // namespace

// The document is the parent, so it deletes this object with itself.
DocumentBytes::DocumentBytes(QTextDocument* document, const SoftBreaks* soft)
    : QObject(document), m_document(document), m_soft(soft) {
  connect(document, &QTextDocument::contentsChange, this, &DocumentBytes::contentsChange);
  recountAll();
}

DocumentBytes::DocumentBytes(QTextDocument* document, const SoftBreaks* soft,
                             std::vector<quint32> counts)
    : QObject(document), m_document(document), m_soft(soft) {
  connect(document, &QTextDocument::contentsChange, this, &DocumentBytes::contentsChange);
  // Ready-made counts are taken over only when there is one per block, since entries are looked up
  // by block number.
  if (counts.size() != size_t(document->blockCount())) {
    recountAll();
    return;
  }
  for (quint32 count : counts)
    m_sum += count;
  m_counts.assign(std::move(counts));
}

DocumentBytes::~DocumentBytes() = default;

void DocumentBytes::recountAll() {
  std::vector<quint32> counts;
  counts.reserve(size_t(m_document->blockCount()));
  m_sum = 0;
  for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
    counts.push_back(bytesOf(block));
    m_sum += counts.back();
  }
  m_counts.assign(std::move(counts));
}

void DocumentBytes::contentsChange(int position, int, int added) {
  if (m_formatOnly)
    return;
  const int blocks = m_document->blockCount();
  // The character count includes the last block's separator, so `end` is the last valid position.
  const int end = m_document->characterCount() - 1;
  const QTextBlock first = m_document->findBlock(qBound(0, position, end));
  const QTextBlock last = m_document->findBlock(qBound(0, position + added, end));
  if (!first.isValid() || !last.isValid()) {
    recountAll();
    return;
  }
  const int firstNumber = first.blockNumber();
  // If 10 blocks become 12 because block 3 was split into 3, 4 and 5, `oldLast` is 5 - (12 - 10) =
  // 3: one old entry goes out and three come in.
  const int lastNumber = last.blockNumber();
  // The blocks after `last` are the old ones after `oldLast`.
  const qsizetype oldLast = lastNumber - (blocks - m_counts.size());
  if (oldLast < firstNumber - 1 || oldLast >= m_counts.size()) {
    recountAll(); // a change the counts cannot follow; never seen
    return;
  }
  m_sum -= m_counts.take(firstNumber, oldLast - firstNumber + 1);
  for (QTextBlock block = first;; block = block.next()) {
    const quint32 bytes = bytesOf(block);
    m_counts.insert(bytes);
    m_sum += bytes;
    if (block == last)
      break;
  }
}

qint64 DocumentBytes::total() const {
  // Five blocks have four boundaries; with one of them soft, the breaks add 2 * (4 - 1) = 6 bytes.
  return m_sum + 2 * (qint64(m_document->blockCount() - 1) - m_soft->count());
}

// The bytes of the block boundary at `separator`.
int DocumentBytes::breakBytes(int separator) const {
  return m_soft->at(separator) ? 0 : 2;
}

qint64 DocumentBytes::between(int from, int to) const {
  const int end = m_document->characterCount() - 1;
  from = qBound(0, from, end);
  // Bounding `to` below by `from` makes a reversed range empty.
  to = qBound(from, to, end);
  // Whichever is shorter: the range itself or what lies outside it.
  if (qint64(to - from) * 2 <= end)
    return scan(from, to);
  return total() - scan(0, from) - scan(to, end);
}

qint64 DocumentBytes::scan(int from, int to) const {
  if (from >= to)
    return 0;
  qint64 n = 0;
  QTextBlock block = m_document->findBlock(from);
  for (int number = block.blockNumber(); block.isValid() && block.position() < to;
       block = block.next(), ++number) {
    const int start = block.position();
    const int length = block.length() - 1; // without the block separator
    const int a = qMax(from, start) - start;
    const int b = qMin(to, start + length) - start;
    // A block wholly inside the range, an empty one included, costs a lookup instead of a
    // conversion.
    if (a == 0 && b == length)
      n += m_counts.at(number);
    else if (b > a)
      n += cp932::byteCount(QStringView(block.text()).mid(a, b - a));
    if (to > start + length && from <= start + length)
      n += breakBytes(start + length); // the break after this block lies inside the range
  }
  return n;
}

// Walks forward until `bytes` are used up and returns the position reached. A character or break
// is never split: with one byte left before a two-byte character, the position ends up after it.
int DocumentBytes::advance(int from, qint64 bytes) const {
  const int end = m_document->characterCount() - 1;
  int pos = qBound(0, from, end);
  QTextBlock block = m_document->findBlock(pos);
  int number = block.blockNumber();
  while (bytes > 0 && block.isValid()) {
    const int start = block.position();
    const int length = block.length() - 1;
    // A block entered at its start is skipped whole if the remaining bytes cover it; otherwise its
    // characters are stepped through singly.
    if (pos == start && bytes >= m_counts.at(number)) {
      bytes -= m_counts.at(number);
      pos = start + length;
    } else {
      const QString text = block.text();
      while (pos < start + length && bytes > 0)
        bytes -= cp932::byteWidth(text.at(pos++ - start).unicode());
    }
    // Stopping before the boundary leaves the position at the end of this block when the bytes run
    // out exactly there, even if the break is soft.
    if (bytes <= 0 || pos >= end)
      break;
    bytes -= breakBytes(pos); // step over the block boundary
    ++pos;
    block = block.next();
    ++number;
  }
  return qMin(pos, end);
}

} // namespace qm
