#pragma once

#include "format/codemarks.h"
#include "format/cp932.h"
#include "format/fileformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace qm::textfile {

// The editor's text as the bytes of a UTF-8 file: the byte-order mark if
// `format` has one, each "\n" (and a lone "\r" or "\r\n", which the editor
// does not hold) as `format`'s line end. Every character can be written but
// three kinds, which are refused (badIndex, badChar, badLine as for
// Shift-JIS): U+0000 and a lone surrogate, which would make the file no
// UTF-8 text (it would open as Shift-JIS next time), and a raw byte carried
// from a Shift-JIS file (an escape with its mark), which stands for no
// character at all. Other marks, a two-code character's code, mean nothing
// here: the character is written.
cp932::EncodeResult encodeUtf8(QStringView text, const CodeMarks& marks, const FileFormat& format);

// Whether encodeUtf8() would write `text`: the result holds no bytes, only
// what it would refuse, if anything.
cp932::EncodeResult checkUtf8(QStringView text, const CodeMarks& marks);

// The bytes of encodeUtf8() a piece at a time, for a text that checkUtf8()
// passed. A save writes each piece as it comes, so the whole file never
// needs to be in memory at once: for a large text, the time of touching
// that much fresh memory is most of what encoding costs. The text must
// outlive this.
class Utf8Pieces {
public:
  Utf8Pieces(QStringView text, const FileFormat& format);
  // The next piece, valid until the call after the next (two buffers by
  // turns, so that the next piece can be made while this one is written);
  // empty at the end.
  QByteArrayView next();

private:
  QStringView m_text;
  FileFormat m_format;
  qsizetype m_done = 0;
  bool m_started = false;
  QByteArray m_buffers[2];
  int m_turn = 0;
};

} // namespace qm::textfile
