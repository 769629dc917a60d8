#pragma once

#include "format/cp932.h"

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

// Normalised file bytes to the editor's text ("\n" line breaks).
QString toText(QByteArrayView normalized);

// The editor's text to the bytes a save writes ("\n" becomes CR LF, and so do
// a lone "\r" and "\r\n", which the editor does not hold).
// badIndex, when set, is an index into `text`.
cp932::EncodeResult fromText(QStringView text);

} // namespace qm::textfile
