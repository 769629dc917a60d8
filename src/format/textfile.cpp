#include "format/textfile.h"

#include "format/textfileformat.h"

#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace qm::textfile {

namespace {

// Reads until `size` bytes are in or the file ends; -1 on a read error.
qint64 readFully(QFile& file, char* data, qint64 size) {
  qint64 got = 0;
  while (got < size) {
    const qint64 n = file.read(data + got, size - got);
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    got += n;
  }
  return got;
}

// The file that writing `path` has to replace: where a chain of symbolic
// links ends, so that the links themselves stay as they are. A dangling link
// names the file to create.
QString writeTarget(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
    info.setFile(info.symLinkTarget());
  return info.isSymLink() ? path : info.filePath();
}

WriteResult failed(WriteResult::Error error, int systemError) {
  return {error, systemError};
}

} // namespace

ReadResult readFile(const QString& path, qint64 sizeLimit) {
  ReadResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = ReadResult::Error::CannotOpen;
    return result;
  }
  const qint64 size = file.size();
  if (size > sizeLimit) {
    result.error = ReadResult::Error::TooLarge;
    return result;
  }

  QByteArray bytes(size, Qt::Uninitialized);
  const qint64 got = readFully(file, bytes.data(), size);
  if (got < 0) {
    result.error = ReadResult::Error::CannotOpen;
    return result;
  }
  bytes.truncate(got);
  // A file still growing, or one whose size the system cannot tell (a pipe,
  // a device), is read on in pieces, but never past the limit.
  QByteArray chunk(64 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 n = file.read(chunk.data(), chunk.size());
    if (n < 0) {
      result.error = ReadResult::Error::CannotOpen;
      return result;
    }
    if (n == 0)
      break;
    if (bytes.size() + n > sizeLimit) {
      result.error = ReadResult::Error::TooLarge;
      return result;
    }
    bytes.append(chunk.constData(), n);
  }

  result.text = toText(normalize(std::move(bytes)));
  return result;
}

WriteResult writeFile(const QString& path, QByteArrayView bytes) {
  QSaveFile file(writeTarget(path));
  errno = 0;
  if (!file.open(QIODevice::WriteOnly))
    return failed(WriteResult::Error::CannotCreate, errno);

  // A short write may only show when the buffer is flushed, and commit()
  // would then still put the cut-off file in place: check both, and make
  // commit() throw the temporary file away on any failure.
  errno = 0;
  const bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
  if (!written) {
    const int cause = errno;
    file.cancelWriting();
    file.commit();
    return failed(WriteResult::Error::WriteFailed, cause);
  }
  errno = 0;
  if (!file.commit())
    return failed(WriteResult::Error::WriteFailed, errno);
  return {};
}

} // namespace qm::textfile
