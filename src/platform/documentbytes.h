#pragma once

#include "platform/blockcounts.h"

#include <QObject>
#include <QStringView>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace qm {

// Keeps the length of a document in code page 932 bytes (a double-byte
// character and a line break count two) up to date as the text changes, so
// that lengths and byte positions never need a pass over the whole text.
//
// It keeps each block's byte count, in block order, and the sum of them.
// A change reported by the document replaces the counts of the blocks it
// touched: the blocks that follow keep theirs, and how many blocks the
// change added or removed tells which old counts were the touched ones.
class SoftBreaks;

// A soft break (platform/softbreaks.h) is a block boundary that holds no
// byte.
class DocumentBytes : public QObject {
  Q_OBJECT
public:
  // Counts every block of `document`, whose soft breaks `soft` keeps.
  DocumentBytes(QTextDocument* document, const SoftBreaks* soft);
  // For a document just filled by its maker, who counted the bytes of every
  // block on the way (a pass over every block's copy of its text would take
  // a fifth of the time a large file takes to load). Counts that do not fit
  // the document are not taken.
  DocumentBytes(QTextDocument* document, const SoftBreaks* soft, std::vector<quint32> counts);
  ~DocumentBytes() override;

  // Bytes of the whole text.
  qint64 total() const;
  // Bytes of the characters in [from, to) (document positions; a block
  // boundary is one position and two bytes, none if soft).
  qint64 between(int from, int to) const;
  // The position reached after `bytes` bytes from `from`, never past the end
  // and never inside a line break or a character.
  int advance(int from, qint64 bytes) const;

  // While on, changes of the document are taken for changes of character
  // formats alone (the code marks), which leave every count as it is: the
  // marks taken off typed text cost no count at all.
  void setFormatOnly(bool on) { m_formatOnly = on; }

private:
  void contentsChange(int position, int removed, int added);
  void recountAll();
  qint64 scan(int from, int to) const;
  int breakBytes(int separator) const;

  QTextDocument* m_document;
  const SoftBreaks* m_soft;
  BlockCounts m_counts;
  qint64 m_sum = 0;
  bool m_formatOnly = false;
};

} // namespace qm
