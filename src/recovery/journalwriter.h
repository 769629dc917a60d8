#pragma once

// Writes a journal file on a thread of its own, so that neither the disk
// nor the wait for it to confirm a write ever holds up typing. Jobs run in
// the order they were given. Widget-free.

#include "recovery/journalformat.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <QObject>
#include <QPointer>
#include <thread>
#include <vector>

namespace qm::journal {

class Writer {
public:
  // The journal at `path`; nothing is written before the first rebase() or
  // resume().
  explicit Writer(QString path);
  // Stops as stop(false) does, if not stopped yet.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  struct BaseJob {
    Base base;
    // A file that may stand for the document's text (base.texts[0]): the
    // file Open read it from, or Save wrote it to. It stands for the text
    // only when Open reads exactly that text from it; otherwise the text
    // goes into the journal whole.
    QString filePath;
  };
  // Starts the journal afresh from a base; what was in it before goes,
  // records not yet written included (the base holds their effect).
  void rebase(BaseJob job);
  // Goes on with an existing journal: its first `goodLength` bytes stay, the
  // rest is cut off.
  void resume(qint64 goodLength);
  // Appends the edits and then the state, and waits until the disk has
  // them. A write that fails is taken back and tried again with the next
  // records.
  void append(std::vector<Edit> edits, State state);
  // Rewrites the journal as one base with the texts as they are now.
  void compact();
  // Tries again to write what failed to be written.
  void retry();

  // What the writer tells, on `context`'s thread.
  struct Listener {
    // The journal cannot be rewritten or resumed from what it holds (the
    // file its document was read from changed, say): a rebase with the
    // texts in full is wanted.
    std::function<void()> baseLost;
    // The journal starts afresh from a base that names this file for the
    // document's text, or from one that names none (an empty path).
    std::function<void(const FileBase&)> fileBase;
    // Writing failed with records left waiting (false: a full disk, a file
    // size limit), or everything waiting got written after such a failure
    // (true). Told once at each change.
    std::function<void(bool)> keepingUp;
  };
  void setListener(QObject* context, Listener listener);

  // Blocks until every job given so far is done.
  void waitUntilIdle();
  // The same for at most `milliseconds`; false when jobs are left.
  bool waitUntilIdleFor(int milliseconds);
  // Ends the thread: after the jobs given so far when `finishFirst`, at
  // once otherwise (the journal is about to be removed).
  void stop(bool finishFirst);

private:
  void post(std::function<void()> job);
  void run();

  bool onWriterThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
  // On the writer's thread:
  void doRebase(BaseJob& job);
  void doResume(qint64 goodLength);
  void doCompact();
  bool writeOut();
  void tellKeepingUp(bool keepingUp);
  void baseLost();
  void tellFileBase(const Base& base);

  const QString m_path;
  int m_fd = -1;
  qint64 m_goodLength = 0;
  std::optional<QByteArray> m_pendingBase; // header and base, not on disk yet
  QByteArray m_unwritten;                  // records not on disk yet
  bool m_keepingUp = true;                 // as last told

  QPointer<QObject> m_context;
  Listener m_listener;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;
  bool m_busy = false;
  bool m_stopping = false;
  std::thread m_thread;
};

} // namespace qm::journal
