#include "recovery/journalwriter.h"

#include "recovery/replay.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::journal {

namespace {

bool writeAll(int fd, QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, size_t(left));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    left -= n;
  }
  return true;
}

bool syncFolder(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Puts a file holding `head` and then `tail` in place of the one at `path`,
// readable by the user alone. The new file is complete on disk before it
// takes the old one's place, so a crash at any moment leaves one of the two
// whole. Returns the new file open for writing at its end, or -1.
int replaceFile(const QString& path, QByteArrayView head, QByteArrayView tail) {
  const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, head) && writeAll(fd, tail) &&
                       ::fdatasync(fd) == 0 &&
                       ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
  if (!written) {
    ::close(fd);
    ::unlink(temporary.constData());
    return -1;
  }
  // The rename itself lasts once the folder is on disk.
  syncFolder(QFileInfo(path).absolutePath());
  return fd;
}

} // namespace

Writer::Writer(QString path) : m_path(std::move(path)) {
  m_thread = std::thread([this] { run(); });
}

Writer::~Writer() {
  stop(false);
}

void Writer::setListener(QObject* context, Listener listener) {
  post([this, context = QPointer<QObject>(context), listener = std::move(listener)] {
    m_context = context;
    m_listener = listener;
  });
}

void Writer::rebase(BaseJob job) {
  post([this, job = std::move(job)]() mutable { doRebase(job); });
}

void Writer::resume(qint64 goodLength) {
  post([this, goodLength] { doResume(goodLength); });
}

// The records are put together here too, out of the window's way: a paste
// of a large text makes a large record.
void Writer::append(std::vector<Edit> edits, State state) {
  post([this, edits = std::move(edits), state = std::move(state)] {
    for (const Edit& edit : edits)
      m_unwritten += record(edit);
    m_unwritten += record(state);
    tellKeepingUp(writeOut());
  });
}

void Writer::compact() {
  post([this] { doCompact(); });
}

void Writer::retry() {
  post([this] { tellKeepingUp(writeOut()); });
}

void Writer::post(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
      return;
    m_jobs.push_back(std::move(job));
  }
  m_changed.notify_all();
}

void Writer::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

bool Writer::waitUntilIdleFor(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this] { return m_jobs.empty() && !m_busy; });
}

void Writer::stop(bool finishFirst) {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!finishFirst)
      m_jobs.clear();
    m_stopping = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable())
    m_thread.join();
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

void Writer::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
    if (m_jobs.empty())
      return;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_busy = true;
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}

void Writer::doRebase(BaseJob& job) {
  Q_ASSERT(onWriterThread());
  Base& base = job.base;
  if (!job.filePath.isEmpty()) {
    // The size and time of the file as it was read, from one look at it.
    FileStamp stamp;
    const std::optional<MarkedText> read = readTextFile(job.filePath, &stamp);
    if (read && read->text == base.texts[0].text && read->marks == base.texts[0].marks) {
      base.fromFile = true;
      base.file.path = job.filePath;
      base.file.size = stamp.size;
      base.file.modifiedAt = stamp.modifiedSeconds * 1000 + stamp.modifiedNanoseconds / 1000000;
      base.file.hash = textHash(*read);
      base.file.length = read->text.size();
      base.texts[0] = {};
    }
  }
  m_pendingBase = fileHeader() + record(base);
  m_unwritten.clear();
  tellFileBase(base);
  tellKeepingUp(writeOut());
}

void Writer::doResume(qint64 goodLength) {
  Q_ASSERT(onWriterThread());
  const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, goodLength) != 0 || ::fdatasync(fd) != 0 ||
      ::lseek(fd, goodLength, SEEK_SET) != goodLength) {
    if (fd >= 0)
      ::close(fd);
    baseLost();
    return;
  }
  m_fd = fd;
  m_goodLength = goodLength;
}

// Writes the base waiting to be written, if any, then the records waiting.
bool Writer::writeOut() {
  Q_ASSERT(onWriterThread());
  if (m_pendingBase) {
    const int fd = replaceFile(m_path, *m_pendingBase, m_unwritten);
    if (fd < 0)
      return false;
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = fd;
    m_goodLength = m_pendingBase->size() + m_unwritten.size();
    m_pendingBase.reset();
    m_unwritten.clear();
    return true;
  }
  if (m_unwritten.isEmpty())
    return true;
  if (m_fd < 0)
    return false;
  if (writeAll(m_fd, m_unwritten) && ::fdatasync(m_fd) == 0) {
    m_goodLength += m_unwritten.size();
    m_unwritten.clear();
    return true;
  }
  // A record cut short would end the journal there: take it back, and try
  // again with the next records (the disk may have room by then).
  if (::ftruncate(m_fd, m_goodLength) != 0 || ::lseek(m_fd, m_goodLength, SEEK_SET) < 0) {
    // The journal cannot be trusted past this point: rewrite it whole.
    baseLost();
  }
  return false;
}

void Writer::doCompact() {
  Q_ASSERT(onWriterThread());
  if (!writeOut())
    return tellKeepingUp(false);
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly))
    return baseLost();
  const Contents contents = parse(file.readAll());
  file.close();
  Restored restored;
  if (contents.status != Contents::Status::Ok || replay(contents, &restored) != BaseProblem::None)
    return baseLost();
  bool documentEdited = false;
  for (const Contents::Entry& entry : contents.entries)
    documentEdited |= entry.isEdit && entry.edit.area == 0;
  Base base;
  base.texts = std::move(restored.texts);
  base.state = restored.state;
  base.saved = contents.base.saved && !documentEdited;
  if (contents.base.fromFile && !documentEdited) {
    base.fromFile = true;
    base.file = contents.base.file;
    base.texts[0] = {};
  }
  m_pendingBase = fileHeader() + record(base);
  tellFileBase(base);
  tellKeepingUp(writeOut());
}

void Writer::tellKeepingUp(bool keepingUp) {
  if (keepingUp == m_keepingUp)
    return;
  m_keepingUp = keepingUp;
  if (m_context && m_listener.keepingUp)
    QMetaObject::invokeMethod(
        m_context, [tell = m_listener.keepingUp, keepingUp] { tell(keepingUp); },
        Qt::QueuedConnection);
}

void Writer::baseLost() {
  Q_ASSERT(onWriterThread());
  if (m_context && m_listener.baseLost)
    QMetaObject::invokeMethod(m_context, m_listener.baseLost, Qt::QueuedConnection);
}

void Writer::tellFileBase(const Base& base) {
  Q_ASSERT(onWriterThread());
  if (!m_context || !m_listener.fileBase)
    return;
  const FileBase file = base.fromFile ? base.file : FileBase();
  QMetaObject::invokeMethod(
      m_context, [tell = m_listener.fileBase, file] { tell(file); }, Qt::QueuedConnection);
}

} // namespace qm::journal
