#pragma once

#include "format/textfile.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qm::textfile {

// Makes the pieces of a file on a thread of its own, one piece ahead of the
// one being written, so that making them and writing them take the time of
// the slower of the two instead of both. `make` gives its pieces in two
// buffers by turns: a piece stays valid until the piece after the next one
// is made, which this waits for the writer to allow. `make` runs on the
// thread only, and whatever it reads must not change until this is gone.
class PiecesAhead {
public:
  explicit PiecesAhead(BytePieces make);
  // Stops making pieces, if the writer gave up before the end.
  ~PiecesAhead();
  PiecesAhead(const PiecesAhead&) = delete;
  PiecesAhead& operator=(const PiecesAhead&) = delete;

  // The next piece, valid until the next call; empty at the end.
  QByteArrayView next();

private:
  void run();

  BytePieces m_make;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<QByteArrayView> m_ready;
  qint64 m_asked = 0; // calls of next(): each gives back the piece before
  bool m_finished = false;
  bool m_stop = false;
  std::thread m_thread;
};

} // namespace qm::textfile
