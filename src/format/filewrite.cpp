// Writing the document's file so that it stays the same file, and so that no
// failure part-way loses its earlier contents.

#include "format/filepath.h"
#include "format/textfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace qm::textfile {

namespace {

using Error = WriteResult::Error;

// Copies between files go through memory this much at a time.
constexpr qsizetype kCopyPiece = 1024 * 1024;

QByteArray native(const QString& path) {
  return QFile::encodeName(path);
}

// An open file, closed when it goes.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  // Closes it now, for the error: some file systems report a failed write
  // only here. (Linux has closed the file even when interrupted.)
  int close() {
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }

private:
  int m_fd;
};

WriteResult failure(Error error, int systemError, const QString& keptCopy = QString()) {
  WriteResult result;
  result.error = error;
  result.systemError = systemError;
  result.keptCopy = keptCopy;
  return result;
}

WriteResult success(const struct stat& written) {
  WriteResult result;
  result.stamp = FileStamp::of(written);
  return result;
}

// Writes all of `size` bytes at `offset`: 0, or the errno of the write that
// failed (EFBIG past the file size limit, ENOSPC on a full disk).
int writeAll(int fd, const char* data, qint64 size, off_t offset) {
  while (size > 0) {
    const auto chunk = size_t(std::min<qint64>(size, qint64(1) << 30));
    const ssize_t n = ::pwrite(fd, data, chunk, offset);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      return EIO;
    data += n;
    size -= n;
    offset += n;
  }
  return 0;
}

// Sets the disk writing the bytes just written going, without waiting for
// it. Done after each piece of a file written in pieces, the disk works
// while the next piece is being made, and the sync that ends every save
// (QSaveFile's commit does one too, on Qt 6.4) has less left to wait for.
// Only a hint: where the system cannot, the sync does it all.
void startWriteback(int fd, off_t offset, qint64 size) {
  ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

// Waits until the file's contents are on disk. A file system with nothing
// to sync says EINVAL.
int syncContents(int fd) {
  return ::fdatasync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// Makes `to` hold exactly what `from` holds, on disk.
int copyContents(int from, int to) {
  QByteArray piece(kCopyPiece, Qt::Uninitialized);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(from, piece.data(), size_t(piece.size()), offset);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      break;
    if (const int error = writeAll(to, piece.constData(), n, offset))
      return error;
    offset += n;
  }
  if (::ftruncate(to, offset) != 0)
    return errno;
  return syncContents(to);
}

// Creates a file that was not there, named `stem`, a dot, six random letters
// and `suffix`.
Descriptor createUnique(const QString& stem, const QString& suffix, mode_t mode, QString* created,
                        int* error) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = stem + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
      name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    name += suffix;
    const int fd =
        ::open(native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      *created = name;
      return Descriptor(fd);
    }
    if (errno != EEXIST) {
      *error = errno;
      return Descriptor();
    }
  }
  *error = EEXIST;
  return Descriptor();
}

// Whether the file carries extended attributes (an access control list, say)
// that a new file in its place would not get by itself. Security labels are
// the system's policy's, which labels a new file too.
bool hasOwnAttributes(int fd) {
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0)
    return false;
  QByteArray names(size, '\0');
  const ssize_t got = ::flistxattr(fd, names.data(), size_t(size));
  if (got < 0)
    return errno == ERANGE; // more came meanwhile
  for (const QByteArray& name : names.left(got).split('\0')) {
    if (!name.isEmpty() && !name.startsWith("security."))
      return true;
  }
  return false;
}

// Gives the file the owner, group and permissions of `old`, if this process
// may.
bool takeIdentity(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0)
    return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  // After the owner: a change of owner clears the set-user and set-group bits.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Writes the pieces into `file`, open on a new file beside its target, and
// puts it in the target's place.
WriteResult commitByRename(QSaveFile& file, const BytePieces& pieces) {
  // A short write may only show when the buffer is flushed, and commit()
  // would then still put the cut-off file in place: check both.
  errno = 0;
  bool written = true;
  off_t size = 0;
  for (QByteArrayView piece = pieces(); written && !piece.isEmpty(); piece = pieces()) {
    written = file.write(piece.data(), piece.size()) == piece.size() && file.flush();
    if (written)
      startWriteback(file.handle(), size, piece.size());
    size += piece.size();
  }
  if (!written) {
    const int cause = errno;
    file.cancelWriting();
    return failure(Error::WriteFailed, cause);
  }
  // The stamp of the file that takes the name: a rename keeps inode, size
  // and last-write time.
  struct stat stamp {};
  if (::fstat(file.handle(), &stamp) != 0) {
    const int cause = errno;
    file.cancelWriting();
    return failure(Error::WriteFailed, cause);
  }
  errno = 0;
  if (!file.commit())
    return failure(Error::WriteFailed, errno);
  return success(stamp);
}

// A file that was not there: written beside, then put in place (QSaveFile),
// so that nobody ever sees it half written. Until it is committed the
// temporary file is private to this process; an uncommitted one is removed
// when `file` goes.
WriteResult createByRename(const QString& target, const BytePieces& pieces) {
  QSaveFile file(target);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly))
    return failure(Error::CannotCreate, errno);
  return commitByRename(file, pieces);
}

// The same for `old`, the file there now, whose owner, group and permissions
// the new file takes first. Nothing comes back when that cannot be done, or
// no file can be made beside it: `old` is then to be written in place.
std::optional<WriteResult> replaceByRename(const QString& target, const struct stat& old,
                                           const BytePieces& pieces) {
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly) || !takeIdentity(file.handle(), old))
    return std::nullopt;
  return commitByRename(file, pieces);
}

// A new file for a copy of `target`'s contents: beside it, or in the state
// folder when its folder takes no new file.
Descriptor createKeptCopy(const QString& target, QString* created, int* error) {
  const QString suffix = QStringLiteral("~");
  Descriptor copy = createUnique(target, suffix, 0600, created, error);
  if (copy.valid())
    return copy;
  // The copies hold the user's text: the folder is theirs alone.
  const QString folder = stateFolder();
  QDir().mkpath(QFileInfo(folder).path());
  if (::mkdir(native(folder).constData(), 0700) != 0 && errno != EEXIST)
    return copy;
  return createUnique(QDir(folder).filePath(QFileInfo(target).fileName()), suffix, 0600, created,
                      error);
}

// Writes the pieces over the contents of `file`, which stays the file it is.
// A complete copy of its contents is made first; should the write fail
// part-way, the copy is put back (the last-write time too) and removed, or
// left where it is when even that fails.
WriteResult writeInPlace(const QString& target, int file, const struct stat& old,
                         const BytePieces& pieces) {
  QString copyPath;
  int error = 0;
  Descriptor copy = createKeptCopy(target, &copyPath, &error);
  if (!copy.valid())
    return failure(Error::CannotCreate, error);
  const QByteArray copyName = native(copyPath);
  error = copyContents(file, copy.get());
  if (error) {
    ::unlink(copyName.constData());
    return failure(Error::WriteFailed, error);
  }

  // Over the old bytes first, then cut to length: on a full disk the blocks
  // the file has already take the first of the new bytes.
  off_t size = 0;
  for (QByteArrayView piece = pieces(); !error && !piece.isEmpty(); piece = pieces()) {
    error = writeAll(file, piece.data(), piece.size(), size);
    if (!error)
      startWriteback(file, size, piece.size());
    size += piece.size();
  }
  if (!error && ::ftruncate(file, size) != 0)
    error = errno;
  if (!error)
    error = syncContents(file);
  struct stat written {};
  if (!error && ::fstat(file, &written) != 0)
    error = errno;
  if (!error) {
    ::unlink(copyName.constData());
    return success(written);
  }

  if (copyContents(copy.get(), file) != 0)
    return failure(Error::WriteFailed, error, copyPath);
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ::futimens(file, times);
  ::unlink(copyName.constData());
  return failure(Error::WriteFailed, error);
}

} // namespace

QString stateFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (!QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir(base).filePath(QStringLiteral("quillmark"));
}

WriteResult writeFile(const QString& path, QByteArrayView bytes) {
  return writeFile(path, inOnePiece(bytes));
}

WriteResult writeFile(const QString& path, const BytePieces& pieces) {
  const QString target = writeTarget(path);
  const QByteArray name = native(target);
  struct stat found {};
  if (::lstat(name.constData(), &found) != 0) {
    if (errno != ENOENT)
      return failure(Error::CannotCreate, errno);
    return createByRename(target, pieces);
  }
  // Only a regular file is replaced or written: not a folder, nor a device or
  // a named pipe, which opening alone may set going or wait on.
  if (!S_ISREG(found.st_mode))
    return failure(Error::CannotCreate, 0);

  // A file this process may not write is not replaced either. Writing in
  // place also reads the file, for the copy of its contents.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool readable = true;
  Descriptor file(::open(name.constData(), O_RDWR | flags));
  if (!file.valid() && errno == EACCES) {
    readable = false;
    file = Descriptor(::open(name.constData(), O_WRONLY | flags));
  }
  if (!file.valid())
    return failure(Error::CannotCreate, errno);
  struct stat old {};
  if (::fstat(file.get(), &old) != 0)
    return failure(Error::CannotCreate, errno);
  // The file opened must be the one looked at, not one put there since.
  if (!S_ISREG(old.st_mode) || old.st_dev != found.st_dev || old.st_ino != found.st_ino)
    return failure(Error::CannotCreate, 0);

  // A new file in its place loses nothing only when this is its one name
  // and nothing but owner, group and permissions need to come along.
  if (old.st_nlink == 1 && !hasOwnAttributes(file.get())) {
    if (std::optional<WriteResult> replaced = replaceByRename(target, old, pieces))
      return *replaced;
  }
  if (!readable)
    return failure(Error::CannotCreate, EACCES);
  return writeInPlace(target, file.get(), old, pieces);
}

} // namespace qm::textfile
