#include "platform/documentbytes.h"

#include "format/cp932.h"

#include <QTextBlock>
#include <QTextDocument>

namespace qm {

// Shared between the counter and every block's cache. Blocks can outlive the
// counter (the document deletes its blocks after its child objects), so the
// total is reference counted by both.
struct DocumentBytes::Total {
  qint64 sum = 0;
  qint64 refs = 1;
  void release() {
    if (--refs == 0)
      delete this;
  }
};

namespace {

qint64 bytesOf(QStringView text) {
  qint64 n = 0;
  for (QChar c : text)
    n += cp932::byteWidth(c.unicode());
  return n;
}

class BlockBytes : public QTextBlockUserData {
public:
  BlockBytes(DocumentBytes::Total* total, qint64 bytes) : m_total(total), m_bytes(bytes) {
    ++m_total->refs;
    m_total->sum += bytes;
  }
  ~BlockBytes() override {
    m_total->sum -= m_bytes;
    m_total->release();
  }
  void set(qint64 bytes) {
    m_total->sum += bytes - m_bytes;
    m_bytes = bytes;
  }
  qint64 bytes() const { return m_bytes; }

private:
  DocumentBytes::Total* m_total;
  qint64 m_bytes;
};

qint64 cachedBytes(const QTextBlock& block) {
  auto* data = static_cast<BlockBytes*>(block.userData());
  return data ? data->bytes() : bytesOf(block.text());
}

} // namespace

DocumentBytes::DocumentBytes(QTextDocument* document)
    : QObject(document), m_document(document), m_total(new Total) {
  connect(document, &QTextDocument::contentsChange, this, &DocumentBytes::contentsChange);
  contentsChange(0, 0, document->characterCount());
}

DocumentBytes::~DocumentBytes() {
  m_total->release();
}

void DocumentBytes::contentsChange(int position, int, int added) {
  QTextBlock block = m_document->findBlock(position);
  const int last = position + added;
  while (block.isValid() && block.position() <= last) {
    const qint64 bytes = bytesOf(block.text());
    if (auto* data = static_cast<BlockBytes*>(block.userData()))
      data->set(bytes);
    else
      block.setUserData(new BlockBytes(m_total, bytes));
    block = block.next();
  }
}

qint64 DocumentBytes::total() const {
  return m_total->sum + 2 * qint64(m_document->blockCount() - 1);
}

qint64 DocumentBytes::between(int from, int to) const {
  const int end = m_document->characterCount() - 1;
  from = qBound(0, from, end);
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
  while (block.isValid() && block.position() < to) {
    const int start = block.position();
    const int length = block.length() - 1; // without the block separator
    const int a = qMax(from, start) - start;
    const int b = qMin(to, start + length) - start;
    if (a == 0 && b == length)
      n += cachedBytes(block);
    else if (b > a)
      n += bytesOf(QStringView(block.text()).mid(a, b - a));
    if (to > start + length && from <= start + length)
      n += 2; // the line break after this block lies inside the range
    block = block.next();
  }
  return n;
}

int DocumentBytes::advance(int from, qint64 bytes) const {
  const int end = m_document->characterCount() - 1;
  int pos = qBound(0, from, end);
  QTextBlock block = m_document->findBlock(pos);
  while (bytes > 0 && block.isValid()) {
    const int start = block.position();
    const int length = block.length() - 1;
    if (pos == start && bytes >= cachedBytes(block)) {
      bytes -= cachedBytes(block);
      pos = start + length;
    } else {
      const QString text = block.text();
      while (pos < start + length && bytes > 0)
        bytes -= cp932::byteWidth(text.at(pos++ - start).unicode());
    }
    if (bytes <= 0 || pos >= end)
      break;
    bytes -= 2; // step over the line break
    ++pos;
    block = block.next();
  }
  return qMin(pos, end);
}

} // namespace qm
