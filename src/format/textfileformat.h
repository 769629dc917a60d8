#pragma once

#include "format/cp932.h"
#include "format/fileformat.h"
#include "format/textfile.h"

#include <QByteArray>
#include <QString>

// The editor's text file format: CP932 bytes, no byte-order mark, CR LF
// line breaks. Widget-free, so it can be tested byte for byte.
//
// In the editor a line break is held as "\n"; on disk it is CR LF.
namespace qm::textfile {

// What loading does to a file's bytes before they become the text: the text
// ends at the first zero byte (also one right after a lead byte); CR LF
// stays; every lone CR and every lone LF becomes CR LF (so LF CR gives two
// line breaks); a byte that follows a double-byte lead byte is never taken
// for a line break.
QByteArray normalize(QByteArrayView raw);

// Normalised file bytes to the editor's text ("\n" line breaks), with the
// marks of its raw bytes and of the characters read from their other code.
MarkedText toText(QByteArrayView normalized);

// What saving does with a character that CP932 cannot hold: refuse the whole
// text, or write it as a numeric character reference "&#N;" of its code
// point, which wiki text shows as the character itself. A character that no
// reference would stand for (U+0000, a lone surrogate, a C1 control,
// U+FFFE, U+FFFF) is refused either way.
enum class Unencodable { Refuse, Reference };

// The editor's text to the bytes a save writes ("\n" becomes CR LF, and so do
// a lone "\r" and "\r\n", which the editor does not hold), each marked
// character as its mark's code. Indices and lines in the result are those of
// `text`; it takes one pass over the text, references or not.
cp932::EncodeResult fromText(QStringView text, const CodeMarks& marks = {},
                             Unencodable unencodable = Unencodable::Refuse);
cp932::EncodeResult fromText(const MarkedText& text, Unencodable unencodable = Unencodable::Refuse);

// The bytes Save writes for `text` in `format`: fromText() for Shift-JIS,
// encodeUtf8() for UTF-8 (which has no use for references).
cp932::EncodeResult fromText(const MarkedText& text, const FileFormat& format,
                             Unencodable unencodable);

// The same for Save, which writes the bytes as they come: `check` is
// fromText()'s result without the bytes (what cannot be written, the
// references), and when it is ok, `pieces` gives the bytes. A UTF-8 text is
// encoded a piece at a time, on a thread of its own, while the pieces before
// are written; a Shift-JIS one is encoded whole first, as finding its
// references takes. `text` must outlive the pieces.
struct SaveBytes {
  cp932::EncodeResult check;
  BytePieces pieces;
};
SaveBytes saveBytes(const MarkedText& text, const FileFormat& format, Unencodable unencodable);

} // namespace qm::textfile
