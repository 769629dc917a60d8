#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The baselines' file handling: code page 932 through a plain iconv call on
// the whole text, CR LF dealt with in one cheap extra pass, and a single
// read or write of the file. No normalising, no checks beyond iconv's own.
namespace bench {

// CP932 bytes with CR LF line breaks to text with "\n" line breaks.
QString decodeCp932(const QByteArray& bytes);
// Text with "\n" line breaks to CP932 bytes with CR LF line breaks.
QByteArray encodeCp932(QStringView text);

// CP932 bytes of `text` as they are, line breaks included.
QByteArray encodeCp932Raw(QStringView text);

// The whole file, or an empty array when it cannot be read.
QByteArray readWholeFile(const QString& path);
// Replaces the file by `bytes` with one write; false on any failure.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace bench
