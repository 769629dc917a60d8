/*
 * Fills stamps from stat() results, the caller's own or one looked up by path.
 */
#include "format/filestamp.h"

#include <QFile>
#include <sys/stat.h>

namespace qm {

FileStamp FileStamp::of(const struct stat& status) {
  FileStamp stamp;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.modifiedSeconds = status.st_mtim.tv_sec;
  // Can tell apart same-size writes within one second.
  stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
  return stamp;
}

FileStamp fileStamp(const QString& path) {
  struct stat status {};
  // Any failure leaves size at -1, so exists() is false.
  if (::stat(QFile::encodeName(path).constData(), &status) != 0)
    return {};
  return FileStamp::of(status);
}

} // namespace qm
