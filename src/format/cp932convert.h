#pragma once

#include "format/cp932.h"

// The conversion loops of code page 932, shared with the text file format,
// which folds its line breaks in the same pass instead of a second one over
// a hundred-megabyte text.
namespace qm::cp932::detail {

// As cp932::decode; with `crLfToNewline` each CR LF byte pair gives "\n".
QString decode(QByteArrayView bytes, bool crLfToNewline);

// As cp932::encode; with `newlineToCrLf` each "\n", each lone "\r" and each
// "\r\n" gives the bytes CR LF.
EncodeResult encode(QStringView text, bool newlineToCrLf);

} // namespace qm::cp932::detail
