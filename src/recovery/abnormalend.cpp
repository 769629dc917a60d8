#include "recovery/abnormalend.h"

#include "recovery/journal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <QSocketNotifier>
#include <unistd.h>

namespace qm::journal {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

Journal* kept = nullptr;
// A signal handler may do next to nothing: it writes the signal's number
// here, and the event loop does the rest (the self-pipe trick).
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// exit() from anywhere, Qt's X11 plugin among them when the connection to
// the display breaks (checked on Qt 6.4.2: it calls exit(1), and Xlib's
// default I/O error handler, which it leaves in place, does the same). The
// window and the journal are still there, as exit() destroys no local
// object of main().
void atExit() {
  if (kept)
    kept->keepForNextStart(AbnormalEnd::kWriteTime);
}

void setHandler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, nullptr);
}

} // namespace

struct AbnormalEnd::Watch {
  std::unique_ptr<QSocketNotifier> notifier;
};

AbnormalEnd::AbnormalEnd(Journal* journal) : m_watch(std::make_unique<Watch>()) {
  Q_ASSERT(!kept);
  kept = journal;
  static const bool registered = std::atexit(atExit) == 0;
  Q_UNUSED(registered);
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  m_watch->notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(m_watch->notifier.get(), &QSocketNotifier::activated, [] {
    unsigned char number = 0;
    if (::read(signalPipe[0], &number, 1) != 1)
      return;
    if (kept)
      kept->keepForNextStart(kWriteTime);
    kept = nullptr;
    // Ended by the signal itself, as its sender expects.
    setHandler(number, SIG_DFL);
    ::raise(number);
    ::_exit(128 + number);
  });
  for (int number : kSignals) {
    // A signal ignored from the start (nohup) stays ignored.
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
      setHandler(number, onSignal);
  }
}

AbnormalEnd::~AbnormalEnd() {
  for (int number : kSignals) {
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == onSignal)
      setHandler(number, SIG_DFL);
  }
  kept = nullptr;
}

} // namespace qm::journal
