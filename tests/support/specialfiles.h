#pragma once

// Files of every kind a file dialog can name, made in a test's own folder,
// and a guard that keeps a test from hanging on a named pipe.

#include "support/files.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qmtest {

// The kinds makeFile() makes and kindOf() tells.
inline const QString kRegular = QStringLiteral("regular file");
inline const QString kPipe = QStringLiteral("named pipe");
inline const QString kCharDevice = QStringLiteral("character device");
inline const QString kSocket = QStringLiteral("socket");

// Makes a file of `kind` at `path`: a regular file holding `bytes`, a named
// pipe, a character device with the null device's numbers (so that nothing
// is lost should a fault write to it), or a socket nobody listens on.
// Returns what went wrong, or an empty string; `denied` tells whether the
// system refused this process the right (only root may make device nodes).
inline QString makeFile(const QString& path, const QString& kind, const QByteArray& bytes = {},
                        bool* denied = nullptr) {
  const QByteArray name = QFile::encodeName(path);
  int result = -1;
  if (kind == kRegular) {
    result = putFile(path, bytes) ? 0 : -1;
  } else if (kind == kPipe) {
    result = ::mkfifo(name.constData(), 0644);
  } else if (kind == kCharDevice) {
    result = ::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 3));
  } else if (kind == kSocket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
      return QStringLiteral("socket path too long");
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      const int cause = errno;
      ::close(fd);
      errno = cause;
    }
  } else {
    return QStringLiteral("unknown kind ") + kind;
  }
  if (result == 0)
    return {};
  if (denied)
    *denied = errno == EPERM;
  return QStringLiteral("cannot make a %1: %2").arg(kind, QString::fromLocal8Bit(strerror(errno)));
}

// What is at `path`, not following a symbolic link: one of the kinds above,
// "folder", "link to NAME", or "nothing".
inline QString kindOf(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
    return QStringLiteral("nothing");
  switch (status.st_mode & S_IFMT) {
  case S_IFREG:
    return kRegular;
  case S_IFIFO:
    return kPipe;
  case S_IFCHR:
    return kCharDevice;
  case S_IFSOCK:
    return kSocket;
  case S_IFDIR:
    return QStringLiteral("folder");
  case S_IFLNK:
    return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
  default:
    return QStringLiteral("other");
  }
}

// Keeps a test from hanging on the named pipe at `path`. Should anything in
// the test still wait to open it after `limit`, the guard opens the pipe
// itself, again and again, which ends such a wait, and notes that it had to.
class PipeGuard {
public:
  explicit PipeGuard(const QString& path, std::chrono::seconds limit = std::chrono::seconds(60))
      : m_path(QFile::encodeName(path)) {
    m_thread = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_ended.wait_for(lock, limit, [this] { return m_done; }))
        return;
      m_rescued = true;
      do {
        // Both ends at once: this open itself never waits.
        const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
          ::close(fd);
      } while (!m_ended.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }));
    });
  }
  ~PipeGuard() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done = true;
    }
    m_ended.notify_all();
    m_thread.join();
  }
  PipeGuard(const PipeGuard&) = delete;
  PipeGuard& operator=(const PipeGuard&) = delete;

  // Whether something waited on the pipe past the limit.
  bool rescued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rescued;
  }

private:
  QByteArray m_path;
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_done = false;
  bool m_rescued = false;
  std::thread m_thread;
};

} // namespace qmtest
