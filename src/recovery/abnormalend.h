#pragma once

// The ends of the program that are no close of its window: SIGTERM and
// SIGHUP (what a desktop sends at log-out), SIGINT and SIGQUIT (a terminal),
// and the display going away, after which Qt's X11 plugin ends the process
// with exit(). Their default ends would lose the edits the journal has not
// yet written; instead the journal writes them, within a second, and stays
// for the next start.

#include <memory>

namespace qm::journal {

class Journal;

class AbnormalEnd {
public:
  // From now on until this goes, those ends keep `journal`. Only one at a
  // time.
  explicit AbnormalEnd(Journal* journal);
  ~AbnormalEnd();
  AbnormalEnd(const AbnormalEnd&) = delete;
  AbnormalEnd& operator=(const AbnormalEnd&) = delete;

  // At most this long the end waits for the disk.
  static constexpr int kWriteTime = 1000; // milliseconds

private:
  struct Watch;
  std::unique_ptr<Watch> m_watch;
};

} // namespace qm::journal
