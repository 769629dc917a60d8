#include "format/textfile.h"

#include "format/textdecoder.h"

#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace qm::textfile {

namespace {

// Small enough to stay out of the allocator's large-block path, large enough
// that reading costs few calls.
constexpr qsizetype kPieceSize = 64 * 1024;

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

  // The bytes go to the text a piece at a time: holding the whole file as
  // well would add its size again to the peak of loading it. A file still
  // growing, or one whose size the system cannot tell (a pipe, a device), is
  // read on to its end, but never past the limit.
  Decoder decoder(size);
  QByteArray piece(kPieceSize, Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    const qint64 n = file.read(piece.data(), piece.size());
    if (n < 0) {
      result.error = ReadResult::Error::CannotOpen;
      return result;
    }
    if (n == 0)
      break;
    total += n;
    if (total > sizeLimit) {
      result.error = ReadResult::Error::TooLarge;
      return result;
    }
    decoder.feed(QByteArrayView(piece.constData(), n));
  }
  result.text = decoder.finish();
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
