#pragma once

#include <QByteArrayView>
#include <QString>

// Reading and writing the document's file. Widget-free: failures come back
// as values, and the window decides what to tell the user.
namespace qm::textfile {

// The largest file that Open takes, in file bytes. The text never has more
// characters than its file has bytes; a text of this size takes about 3 GiB
// of memory at the peak of loading it into the text area.
inline constexpr qint64 kDefaultSizeLimit = qint64(256) * 1024 * 1024;

struct ReadResult {
  enum class Error { None, CannotOpen, TooLarge };
  Error error = Error::None;
  // The file's text with its line breaks normalised, as "\n".
  QString text;
  bool ok() const { return error == Error::None; }
};

// Reads the whole file at `path`. A file of more than `sizeLimit` bytes is
// refused before its contents are read.
ReadResult readFile(const QString& path, qint64 sizeLimit);

struct WriteResult {
  enum class Error { None, CannotCreate, WriteFailed };
  Error error = Error::None;
  // errno of the system call that failed, or 0 when Qt refused the path
  // itself (a folder, say).
  int systemError = 0;
  bool ok() const { return error == Error::None; }
};

// Replaces the file at `path` by `bytes`, or creates it. The bytes go to a
// temporary file beside it that takes the file's place only when all of them
// are on disk, so a failure at any point leaves the earlier file whole. A
// replaced file keeps its permissions; a symbolic link stays a link and the
// file it points to is the one written.
WriteResult writeFile(const QString& path, QByteArrayView bytes);

} // namespace qm::textfile
