#pragma once

#include <QByteArray>

// Deterministic wiki-like Japanese article text in code page 932: headings,
// internal links, bold, templates, years, punctuation. The same size always
// gives the same bytes.
namespace bench {

// Lines of about 80 bytes with CR LF line breaks; at most `bytes` bytes,
// short of it by less than one line.
QByteArray articleBytes(qint64 bytes);
// The same kind of text on a single line, without line breaks.
QByteArray singleLineBytes(qint64 bytes);

} // namespace bench
