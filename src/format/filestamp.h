#pragma once

#include <QString>

struct stat;

namespace qm {

// What a file on disk was at one moment: which file it was (device and
// inode) and its size and last-write time. A later stamp of the same path
// differs when anyone wrote the file, touched it or put another in its place.
struct FileStamp {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = -1; // -1: there was no file
  qint64 modifiedSeconds = 0;
  qint64 modifiedNanoseconds = 0;

  bool exists() const { return size >= 0; }
  // Whether both stamps are of one file, under whatever names.
  bool sameFile(const FileStamp& other) const {
    return exists() && other.exists() && device == other.device && inode == other.inode;
  }
  bool operator==(const FileStamp& other) const {
    return sameFile(other) && size == other.size && modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }

  static FileStamp of(const struct stat& status);
};

// The stamp of the file that `path` names, through symbolic links; one that
// does not exist when there is no such file or it cannot be looked at.
FileStamp fileStamp(const QString& path);

} // namespace qm
