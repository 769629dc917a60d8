#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers this process's file size limit (RLIMIT_FSIZE) for as long as it
// lives, so that a write past `bytes` fails the way a full disk does: short,
// then with EFBIG. SIGXFSZ is ignored meanwhile, or the kernel would end the
// process. Works for root too.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
      return;
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_saved;
    lowered.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    if (!m_active)
      std::signal(SIGXFSZ, m_savedHandler);
  }
  ~FileSizeLimit() {
    if (!m_active)
      return;
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool active() const { return m_active; }

private:
  rlimit m_saved{};
  void (*m_savedHandler)(int) = SIG_DFL;
  bool m_active = false;
};
