#include "format/piecesahead.h"

#include <system_error>

namespace qm::textfile {

PiecesAhead::PiecesAhead(BytePieces make) : m_make(std::move(make)) {
  try {
    m_thread = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes, say): the pieces are made
    // as they are asked for, which only takes longer.
  }
}

PiecesAhead::~PiecesAhead() {
  if (!m_thread.joinable())
    return;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void PiecesAhead::run() {
  for (qint64 made = 0;; ++made) {
    {
      // Piece `made` goes into the buffer of piece made - 2, which the
      // writer gives back with its call of next() for piece made - 1.
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] { return m_stop || made < 2 || m_asked >= made; });
      if (m_stop)
        return;
    }
    const QByteArrayView piece = m_make();
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_ready.push_back(piece);
      m_finished = piece.isEmpty();
    }
    m_changed.notify_all();
    if (piece.isEmpty())
      return;
  }
}

QByteArrayView PiecesAhead::next() {
  if (!m_thread.joinable()) {
    const QByteArrayView piece = m_finished ? QByteArrayView() : m_make();
    m_finished = piece.isEmpty();
    return piece;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  ++m_asked;
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return !m_ready.empty() || m_finished; });
  if (m_ready.empty())
    return {};
  const QByteArrayView piece = m_ready.front();
  m_ready.pop_front();
  return piece;
}

} // namespace qm::textfile
