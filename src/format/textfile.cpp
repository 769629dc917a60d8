#include "format/textfile.h"

#include "format/filedecoder.h"

#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::textfile {

namespace {

// Small enough to stay out of the allocator's large-block path, large enough
// that reading costs few calls.
constexpr qsizetype kPieceSize = 64 * 1024;

} // namespace

ReadResult readFile(const QString& path, qint64 sizeLimit, const Progress& progress) {
  ReadResult result;
  const QByteArray name = QFile::encodeName(path);
  // Opening a named pipe waits for a writer, and opening a device can start
  // it doing something: neither is opened when the name is seen to be no
  // regular file. The opened file's own type decides, as the name may have
  // been given to something else in between; O_NONBLOCK keeps that open
  // from waiting.
  struct stat status {};
  int fd = -1;
  if (::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode))
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0)
      ::close(fd);
    result.error = ReadResult::Error::CannotOpen;
    return result;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    result.error = ReadResult::Error::CannotOpen;
    return result;
  }
  result.stamp = FileStamp::of(status);
  const qint64 size = status.st_size;
  if (size > sizeLimit) {
    result.error = ReadResult::Error::TooLarge;
    return result;
  }

  // The bytes go to the text a piece at a time: holding the whole file as
  // well would add its size again to the peak of loading it. A file still
  // growing is read on to its end, but never past the limit.
  FileDecoder decoder(size);
  QByteArray piece(kPieceSize, Qt::Uninitialized);
  qint64 total = 0;
  qint64 again = -1;
  // The first zero byte is the same byte however often the bytes past
  // `again` are read, so it is noted once.
  qint64 zeroAt = -1;
  for (;;) {
    // A file found not to be UTF-8 is read again from where that began to
    // matter: most of the time a few bytes, already in memory.
    if (again >= 0 && !file.seek(again)) {
      result.error = ReadResult::Error::CannotOpen;
      return result;
    }
    const qint64 n = file.read(piece.data(), piece.size());
    if (n < 0) {
      result.error = ReadResult::Error::CannotOpen;
      return result;
    }
    if (n == 0) {
      again = decoder.end();
      if (again < 0)
        break;
      continue;
    }
    if (again >= 0)
      total = again;
    if (zeroAt < 0) {
      if (const void* zero = std::memchr(piece.constData(), 0, size_t(n)))
        zeroAt = total + (static_cast<const char*>(zero) - piece.constData());
    }
    total += n;
    if (total > sizeLimit) {
      result.error = ReadResult::Error::TooLarge;
      return result;
    }
    again = decoder.feed(QByteArrayView(piece.constData(), n));
    if (progress && !progress(total, qMax(size, total))) {
      result.error = ReadResult::Error::Cancelled;
      return result;
    }
  }
  LoadedText loaded = decoder.finish();
  result.text = std::move(loaded.text);
  result.format = loaded.format;
  result.bytesLeftOut = zeroAt < 0 ? 0 : total - zeroAt;
  return result;
}

qint64 bytesLeftOut(const QString& path) {
  // Only a regular file, as Open reads: opening a named pipe would wait.
  const QByteArray name = QFile::encodeName(path);
  struct stat status {};
  if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
    return 0;
  QFile file;
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (fd >= 0)
      ::close(fd);
    return 0;
  }
  QByteArray piece(kPieceSize, Qt::Uninitialized);
  qint64 at = 0;
  for (;;) {
    const qint64 n = file.read(piece.data(), piece.size());
    if (n <= 0)
      return 0;
    if (const void* zero = std::memchr(piece.constData(), 0, size_t(n)))
      return file.size() - (at + (static_cast<const char*>(zero) - piece.constData()));
    at += n;
  }
}

} // namespace qm::textfile
