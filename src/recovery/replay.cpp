/*
 * Rebuilds a journal's texts by running its edits over their starting texts, and judges whether
 * they hold work worth offering. replay() takes the document from the journal or, for a file base,
 * through readBaseFile(), and then passes each edit to the PieceText of its area. Edits only
 * rearrange pieces there; the full strings are built once, at the end, by text().
 * holdsUnsavedWork() needs no texts and adds up lengths instead.
 */
#include "recovery/replay.h"

#include "format/textfile.h"

#include <algorithm>
#include <QFileInfo>

namespace qm::journal {

// The size is read from m_first, since the parameter has been moved from; this relies on m_first
// being declared before m_size. An empty text gets no piece.
PieceText::PieceText(MarkedText text) : m_first(std::move(text)), m_size(m_first.text.size()) {
  if (m_size > 0)
    m_pieces.push_back({false, 0, m_size});
}

// Walks from the hint in either direction, then splits the piece that `position` falls inside.
// With pieces of 5 and 3 characters, position 7 cuts the second into 2 and 1 and returns index 2.
size_t PieceText::pieceAt(qsizetype position) {
  size_t i = m_hint;
  qsizetype start = m_hintStart;
  while (i > 0 && position < start) {
    --i;
    start -= m_pieces[i].length;
  }
  while (i < m_pieces.size() && start + m_pieces[i].length <= position) {
    start += m_pieces[i].length;
    ++i;
  }
  if (i < m_pieces.size() && start < position) {
    Piece& piece = m_pieces[i];
    const qsizetype head = position - start;
    const Piece tail{piece.added, piece.start + head, piece.length - head};
    // Shortened before the insert, which may reallocate the vector and leave `piece` dangling.
    piece.length = head;
    m_pieces.insert(m_pieces.begin() + qsizetype(i) + 1, tail);
    ++i;
  }
  m_hint = i;
  m_hintStart = position;
  return i;
}

bool PieceText::replace(qsizetype from, qsizetype removed, const MarkedText& inserted) {
  // Subtracting `from` instead of adding `removed` keeps huge values from overflowing.
  if (from < 0 || removed < 0 || from > m_size || removed > m_size - from)
    return false;
  const size_t first = pieceAt(from);
  // This split happens behind `from`, so `first` stays a valid index.
  const size_t last = removed > 0 ? pieceAt(from + removed) : first;
  m_pieces.erase(m_pieces.begin() + qsizetype(first), m_pieces.begin() + qsizetype(last));
  const qsizetype n = inserted.text.size();
  // The piece at `first` starts at `from`, unless the one before it grew.
  m_hint = first;
  m_hintStart = from;
  if (n > 0) {
    const qsizetype start = m_added.text.size();
    m_added.append(inserted);
    // Typing goes on where the last insertion ended: one piece grows.
    Piece* before = first > 0 ? &m_pieces[first - 1] : nullptr;
    // Growing is right only when the piece before ends at the very end of the old m_added. After
    // "ab", typing "c" right behind it has start 2, and the piece 0 to 2 becomes 0 to 3.
    if (before && before->added && before->start + before->length == start) {
      before->length += n;
      m_hintStart = from + n;
    } else {
      m_pieces.insert(m_pieces.begin() + qsizetype(first), Piece{true, start, n});
    }
  }
  m_size += n - removed;
  return true;
}

MarkedText PieceText::text() const {
  MarkedText out;
  out.text.reserve(m_size);
  for (const Piece& piece : m_pieces) {
    const MarkedText& from = source(piece);
    const qsizetype offset = out.text.size();
    out.text.append(QStringView(from.text).sliced(piece.start, piece.length));
    // The binary search needs the marks in ascending order of index.
    auto mark = std::lower_bound(from.marks.begin(), from.marks.end(), piece.start,
                                 [](const CodeMark& m, qsizetype i) { return m.index < i; });
    // Marks move with their piece: one at 5, in a piece starting at 4 and copied to offset 10,
    // ends up at 11.
    for (; mark != from.marks.end() && mark->index < piece.start + piece.length; ++mark)
      out.marks.push_back({mark->index - piece.start + offset, mark->code});
  }
  return out;
}

std::optional<MarkedText> readTextFile(const QString& path, FileStamp* stamp) {
  textfile::ReadResult read = textfile::readFile(path, textfile::kDefaultSizeLimit);
  if (!read.ok())
    return std::nullopt;
  if (stamp)
    *stamp = read.stamp;
  return std::move(read.text);
}

BaseProblem readBaseFile(const FileBase& base, MarkedText* text) {
  const QFileInfo info(base.path);
  if (!info.isFile())
    return BaseProblem::FileMissing;
  // The size on disk is compared first, which spares reading and hashing a file that has plainly
  // changed.
  if (info.size() != base.size)
    return BaseProblem::FileChanged;
  std::optional<MarkedText> read = readTextFile(base.path);
  if (!read)
    return BaseProblem::FileMissing;
  // The hash is taken over the decoded text with its marks. `text` is written only once this check
  // passes, so a failure leaves it as it was.
  if (read->text.size() != base.length || textHash(*read) != base.hash)
    return BaseProblem::FileChanged;
  *text = std::move(*read);
  return BaseProblem::None;
}

BaseProblem replay(const Contents& contents, Restored* restored) {
  const Base& base = contents.base;
  MarkedText document = base.texts[0];
  if (base.fromFile) {
    // The file's text takes the place of base.texts[0]. A problem returns before `restored` is
    // touched.
    const BaseProblem problem = readBaseFile(base.file, &document);
    if (problem != BaseProblem::None)
      return problem;
  }
  std::array<PieceText, kAreaCount> texts = {PieceText(std::move(document)),
                                             PieceText(base.texts[1]), PieceText(base.texts[2])};
  for (const Contents::Entry& entry : contents.entries) {
    if (!entry.isEdit)
      continue;
    const Edit& edit = entry.edit;
    // parse() let through only edits that fit their texts.
    texts[size_t(edit.area)].replace(edit.from, edit.removed, edit.inserted);
  }
  for (int area = 0; area < kAreaCount; ++area)
    restored->texts[size_t(area)] = texts[size_t(area)].text();
  restored->state = contents.lastState();
  return BaseProblem::None;
}

bool holdsUnsavedWork(const Contents& contents) {
  std::array<qint64, kAreaCount> lengths{};
  for (int area = 0; area < kAreaCount; ++area)
    lengths[size_t(area)] = contents.base.length(area);
  bool documentEdited = false;
  for (const Contents::Entry& entry : contents.entries) {
    if (!entry.isEdit)
      continue;
    // Only the net change counts: a base of 4 characters with 3 inserted and 7 removed comes to 0.
    lengths[size_t(entry.edit.area)] += entry.edit.inserted.text.size() - entry.edit.removed;
    // Any edit of the document counts, even one that a later edit undoes.
    documentEdited |= entry.edit.area == 0;
  }
  // Text in these areas counts whatever the document's modified flag says.
  if (lengths[1] > 0 || lengths[2] > 0)
    return true;
  const State& state = contents.lastState();
  // Saving leaves the document modified: the saved text is no loss.
  if (!state.modified || (contents.base.saved && !documentEdited))
    return false;
  // Nor is an emptied new document.
  return state.documentIsFile || lengths[0] > 0;
}

} // namespace qm::journal
