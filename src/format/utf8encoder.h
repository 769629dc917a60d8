#pragma once

#include "format/codemarks.h"
#include "format/cp932.h"
#include "format/fileformat.h"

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

} // namespace qm::textfile
