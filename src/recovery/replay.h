#pragma once

// Putting the texts of a journal back together. Widget-free.

#include "recovery/journalformat.h"

#include <array>
#include <optional>
#include <vector>

namespace qm::journal {

// A text built up by replacements without a copy of the whole text for each
// one: pieces of the first text and of everything inserted since, in order.
// A replacement costs a walk over the pieces from the last one it touched,
// which for typing is a step or two.
class PieceText {
public:
  explicit PieceText(MarkedText text = {});

  qsizetype size() const { return m_size; }
  // Puts `inserted` in place of the `removed` characters at `from`; false,
  // and nothing changed, when they are not all inside the text.
  bool replace(qsizetype from, qsizetype removed, const MarkedText& inserted);
  MarkedText text() const;

private:
  struct Piece {
    bool added;
    qsizetype start;
    qsizetype length;
  };
  // The index of the piece that starts at `position`, split off if needed;
  // the number of pieces for the end of the text.
  size_t pieceAt(qsizetype position);
  const MarkedText& source(const Piece& piece) const { return piece.added ? m_added : m_first; }

  MarkedText m_first;
  MarkedText m_added;
  std::vector<Piece> m_pieces;
  qsizetype m_size = 0;
  // A piece and where it starts: where the last replacement was.
  size_t m_hint = 0;
  qsizetype m_hintStart = 0;
};

struct Restored {
  std::array<MarkedText, kAreaCount> texts;
  State state;
};

enum class BaseProblem {
  None,
  FileMissing, // the file the document was read from cannot be read
  FileChanged, // it holds other bytes now
};

// What Open reads from the file at `path`, and the file as it was opened
// (`stamp`, when given); nothing when it cannot be read (or is no regular
// file, or too large for Open).
std::optional<MarkedText> readTextFile(const QString& path, FileStamp* stamp = nullptr);

// The text a file base stands for, read from the file and checked.
BaseProblem readBaseFile(const FileBase& base, MarkedText* text);

// The base (its file read and checked) with every intact record applied.
BaseProblem replay(const Contents& contents, Restored* restored);

// Whether the journal holds anything the user would lose without it: a
// document changed since it was opened or saved, or text in a holding area.
bool holdsUnsavedWork(const Contents& contents);

} // namespace qm::journal
