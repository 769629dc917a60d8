#pragma once

// A test's files: written whole, read back whole, compared as bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qmtest {

// Makes the file at `path` hold `bytes` and nothing else; false unless all
// of them reached it.
inline bool putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// What the file at `path` holds, or "<unreadable>" should it be missing or
// closed to this process: no file a test writes holds that.
inline QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace qmtest
