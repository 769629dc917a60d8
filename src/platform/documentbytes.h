#pragma once

#include <QObject>

class QTextDocument;

namespace qm {

// Keeps the length of a document in code page 932 bytes (a double-byte
// character and a line break count two) up to date as the text changes, so
// that lengths and byte positions never need a pass over the whole text.
//
// Each block caches its own byte count in its user data; the user data adds
// itself to a shared total when made and takes itself off when Qt deletes
// the block, so merges and deletions keep the total right without our seeing
// the removed text.
class DocumentBytes : public QObject {
  Q_OBJECT
public:
  explicit DocumentBytes(QTextDocument* document);
  ~DocumentBytes() override;

  // Bytes of the whole text.
  qint64 total() const;
  // Bytes of the characters in [from, to) (document positions; a block
  // boundary is one position and two bytes).
  qint64 between(int from, int to) const;
  // The position reached after `bytes` bytes from `from`, never past the end
  // and never inside a line break or a character.
  int advance(int from, qint64 bytes) const;

  struct Total;

private:
  void contentsChange(int position, int removed, int added);
  qint64 scan(int from, int to) const;

  QTextDocument* m_document;
  Total* m_total;
};

} // namespace qm
