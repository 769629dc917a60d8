#pragma once

#include "format/codemarks.h"
#include "format/fileformat.h"
#include "format/filestamp.h"
#include "format/progress.h"

#include <functional>
#include <QByteArrayView>
#include <QString>
#include <utility>

// Reading and writing the document's file. Widget-free: failures come back
// as values, and the window decides what to tell the user.
namespace qm::textfile {

// The largest file that Open takes, in file bytes. The text never has more
// characters than its file has bytes; a text of this size takes about 3 GiB
// of memory at the peak of loading it into the text area.
inline constexpr qint64 kDefaultSizeLimit = qint64(256) * 1024 * 1024;

struct ReadResult {
  enum class Error { None, CannotOpen, TooLarge, Cancelled };
  Error error = Error::None;
  // The file's text with its line breaks normalised, as "\n", and the marks
  // of its raw bytes and other-code characters.
  MarkedText text;
  // How the file is encoded, and so how Save writes the text back.
  FileFormat format;
  // The file read, as it was when it was opened.
  FileStamp stamp;
  // A zero byte ends the text: how many of the file's bytes, from the first
  // zero byte on, the text does not hold.
  qint64 bytesLeftOut = 0;
  bool ok() const { return error == Error::None; }
};

// Reads the whole file at `path`, as UTF-8 or Shift-JIS (FileDecoder
// decides). Only a regular file is read: a named pipe,
// a socket or a device is refused without waiting on it. A file of more than
// `sizeLimit` bytes is refused before its contents are read. `progress`
// hears of the bytes read after every piece; when it says stop, the read
// ends as Cancelled.
ReadResult readFile(const QString& path, qint64 sizeLimit, const Progress& progress = {});

// How many bytes of the file at `path`, from its first zero byte on, the
// text that Open reads from it leaves out; 0 when it has none, or cannot be
// read.
qint64 bytesLeftOut(const QString& path);

struct WriteResult {
  enum class Error { None, CannotCreate, WriteFailed };
  Error error = Error::None;
  // errno of the system call that failed, or 0 when the path names
  // something other than a regular file (a folder, a pipe, a device).
  int systemError = 0;
  // Set only when a failed write could not put the file's earlier contents
  // back: where a complete copy of them was left.
  QString keptCopy;
  // The file written, as it is afterwards.
  FileStamp stamp;
  bool ok() const { return error == Error::None; }
};

// Replaces the contents of the file at `path` by `bytes`, or creates it
// (filewrite.cpp). A symbolic link stays a link and the file it points to is
// the one written. Anything there that is not a regular file is refused.
//
// The file stays the same file to everyone else: its other names (hard
// links), owner, group, permissions and extended attributes are kept. When a
// new file can take its place with all of that, the bytes go to a temporary
// file beside it that replaces it only when all of them are on disk. When
// not (more than one name, an owner this process cannot give, a folder it
// cannot write to), the file is written in place, after a complete copy of
// its contents has been made and synced beside it, or in the state folder
// when the folder takes no new file; a write that fails part-way puts those
// contents back. Either way a failure at any point leaves the earlier
// contents whole, in the file or, failing even that, in `keptCopy`.
WriteResult writeFile(const QString& path, QByteArrayView bytes);

// The bytes to write, a piece at a time: each call gives the next piece,
// valid until the next call, and an empty one at the end. The pieces are
// asked for once, in order, and only after the file is open for them.
using BytePieces = std::function<QByteArrayView()>;
WriteResult writeFile(const QString& path, const BytePieces& pieces);

// `bytes` (a QByteArray, which the pieces then share, or a view of bytes
// that outlive them) as pieces: all of it in one.
template <typename Bytes> BytePieces inOnePiece(Bytes bytes) {
  return [bytes = std::move(bytes), given = false]() mutable {
    return std::exchange(given, true) ? QByteArrayView() : QByteArrayView(bytes);
  };
}

// Where copies of a file's earlier contents go when they cannot go beside
// it: $XDG_STATE_HOME/quillmark, by default ~/.local/state/quillmark.
QString stateFolder();

} // namespace qm::textfile
