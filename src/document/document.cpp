#include "document/document.h"

#include "document/loadedblocks.h"
#include "document/softbreaks.h"
#include "document/storelayout.h"
#include "format/cp932.h"

#include <algorithm>
#include <QMetaMethod>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

namespace qm {

namespace {

// The character format property that holds a character's code mark. Every
// raw byte holds the same value, kRawByte, which stands for the byte its
// escape carries: a run of raw bytes is then one run of one format, which
// the layout takes in one piece.
constexpr int kCodeProperty = QTextFormat::UserProperty + 932;
constexpr int kRawByte = 0x100;

int propertyOf(quint16 code) {
  return code < 0x100 ? kRawByte : int(code);
}

quint16 codeOf(int property, char16_t c) {
  return property == kRawByte ? quint16(c - cp932::kEscapeBase) : quint16(property);
}

// The mark property of each format the store knows, by format index, -1 for
// none; empty when no format has ever held a mark, so that a text without
// marks needs no look at its characters. (A store keeps the formats once
// used until it is cleared.)
std::vector<int> markProperties(const QTextDocument* store) {
  const QList<QTextFormat> formats = store->allFormats();
  std::vector<int> properties;
  for (qsizetype i = 0; i < formats.size(); ++i) {
    if (!formats[i].hasProperty(kCodeProperty))
      continue;
    if (properties.empty())
      properties.assign(size_t(formats.size()), -1);
    properties[size_t(i)] = formats[i].intProperty(kCodeProperty);
  }
  return properties;
}

int propertyAt(const std::vector<int>& properties, const QTextFragment& fragment) {
  const int format = fragment.charFormatIndex();
  return format >= 0 && size_t(format) < properties.size() ? properties[size_t(format)] : -1;
}

// Gives `made` the layout settings of `shown`.
void copySettings(const QTextDocument* shown, QTextDocument* made) {
  made->setDefaultFont(shown->defaultFont());
  made->setDefaultTextOption(shown->defaultTextOption());
  made->setDocumentMargin(shown->documentMargin());
  made->setDefaultCursorMoveStyle(shown->defaultCursorMoveStyle());
  const auto* shownLayout = qobject_cast<QPlainTextDocumentLayout*>(shown->documentLayout());
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(made->documentLayout());
  if (shownLayout && layout)
    layout->setCursorWidth(shownLayout->cursorWidth());
}

} // namespace

Document::Document(QObject* parent) : QObject(parent), m_store(new QTextDocument(this)) {
  // The store reports its changes only when it has a layout.
  m_store->setDocumentLayout(new StoreLayout(m_store));
  m_soft = std::make_unique<SoftBreaks>(m_store, std::vector<int>{});
  watch();
}

Document::~Document() = default;

void Document::takeSettingsOf(const QTextDocument* other) {
  copySettings(other, m_store);
}

// Follows the store, a new one after every load. This is the store's one
// listener: what has to be done in order is done in order here.
void Document::watch() {
  // Undoing back to the loaded text must not make the text count as
  // unchanged.
  connect(m_store, &QTextDocument::modificationChanged, this, [this](bool modified) {
    if (!modified)
      m_store->setModified(true);
  });
  // The store reports a change in three steps: its range, then the cursors
  // it moved, then that it is done.
  connect(m_store, &QTextDocument::contentsChange, this, &Document::storeChange);
  connect(m_store, &QTextDocument::cursorPositionChanged, this, [this] {
    if (m_heard)
      m_heard->moved = true;
  });
  connect(m_store, &QTextDocument::contentsChanged, this, &Document::storeChanged);
  restartTracking();
}

void Document::restartTracking() {
  m_length = length();
  m_blocks = m_store->blockCount();
  m_end = QTextCursor(m_store);
  m_end.movePosition(QTextCursor::End);
  m_heard.reset();
}

void Document::storeChange(int position, int removed, int added) {
  // The soft breaks first: every position asked for from here on needs
  // them.
  const SoftBreaks::Change change = m_soft->update(position, removed, added);
  // A line gets shorter where characters go, or where a line break comes
  // into it.
  const int blocks = m_store->blockCount();
  const bool broken = blocks > std::exchange(m_blocks, blocks);
  if ((removed > 0 || broken) && m_soft->count() > 0) {
    m_shortened.from = qMin(m_shortened.from, position);
    m_shortened.to = qMax(m_shortened.to, position + added);
  }
  if (m_hand && added > 0) {
    m_hand->from = qMin(m_hand->from, position);
    m_hand->to = qMax(m_hand->to, position + added);
  }
  if (m_recordingOwn > 0)
    return;
  if (m_heard) // never seen: a second range before the first was done
    storeChanged();
  m_heard = Heard{{change.from, change.removed, change.added}, false};
}

void Document::storeChanged() {
  if (!m_heard)
    return;
  const Heard heard = *std::exchange(m_heard, std::nullopt);
  const qsizetype before = m_length;
  const qsizetype after = length();
  // Only an insertion at the very end can leave every cursor where it was
  // (undo puts text back that way), and it makes the text longer.
  if (!heard.moved && before == after)
    return; // the text is as it was: formats or layout
  m_length = after;
  m_end.movePosition(QTextCursor::End);
  // A range that takes in the paragraph mark after the last line reaches one
  // past the text.
  qsizetype from = qMin(heard.change.from, qMin(before, after));
  qsizetype removed = qMin(heard.change.removed, before - from);
  qsizetype added = qMin(heard.change.added, after - from);
  if (added - removed != after - before) {
    // Numbers that do not add up: the whole text is the one safe answer.
    from = 0;
    removed = before;
    added = after;
  }
  // Soft breaks put in or taken out change no text.
  if (removed == 0 && added == 0)
    return;
  beginEdit();
  record({from, removed, added});
  endEdit();
  // A change the store made on its own (undo, a cut or a move by the view)
  // is still being reported: the store takes no edit until it is done.
  if (m_depth == 0 && m_shortened.to >= 0)
    QMetaObject::invokeMethod(this, &Document::joinShortenedLines, Qt::QueuedConnection);
}

// Adds a change to those of the open transaction. They are kept in
// ascending order and apart, each where it stands in the text as it is now,
// so that a listener may read each one's text when it is reported: a change
// that does not lie after the last one joins it, and then with those before
// it that it reaches. Two changes joined are what the text of both together
// replaced, and by what.
void Document::record(const Change& change) {
  Q_ASSERT(m_depth > 0);
  Q_ASSERT(change.from >= 0 && change.removed >= 0 && change.added >= 0);
  const auto join = [](const Change& first, const Change& then) {
    const qsizetype start = qMin(first.from, then.from);
    const qsizetype end = qMax(first.from + first.added, then.from + then.removed);
    return Change{start, end - first.added + first.removed - start,
                  end - then.removed + then.added - start};
  };
  if (m_pending.empty() || change.from > m_pending.back().from + m_pending.back().added) {
    m_pending.push_back(change);
    return;
  }
  m_pending.back() = join(m_pending.back(), change);
  while (m_pending.size() > 1) {
    const Change last = m_pending.back();
    Change& before = m_pending[m_pending.size() - 2];
    if (last.from > before.from + before.added)
      break;
    before = join(before, last);
    m_pending.pop_back();
  }
}

void Document::beginEdit() {
  ++m_depth;
}

void Document::endEdit() {
  Q_ASSERT(m_depth > 0);
  if (--m_depth > 0 || m_pending.empty())
    return;
  std::vector<Change> changes = std::exchange(m_pending, {});
  // Changes undone before the end leave nothing to report.
  changes.erase(std::remove_if(changes.begin(), changes.end(),
                               [](const Change& c) { return c.removed == 0 && c.added == 0; }),
                changes.end());
  if (changes.empty())
    return;
  ++m_revision;
  for (const Change& change : changes)
    Q_EMIT edited(change.from, change.removed, change.added);
}

qsizetype Document::length() const {
  return m_store->characterCount() - 1 - m_soft->count();
}

int Document::storagePosition(qsizetype position, Side side) const {
  return m_soft->toDocument(qBound(qsizetype(0), position, length()),
                            side == Side::Before ? SoftBreaks::Side::Before
                                                 : SoftBreaks::Side::After);
}

qsizetype Document::textPosition(int position) const {
  return m_soft->toText(position);
}

std::pair<int, int> Document::storageRange(qsizetype from, qsizetype to) const {
  const int start = storagePosition(from, Side::After);
  return {start, to <= from ? start : storagePosition(to, Side::Before)};
}

std::pair<qsizetype, qsizetype> Document::lineAround(qsizetype position) const {
  const auto [start, end] = storageLineAround(storagePosition(position, Side::After), INT_MAX);
  return {textPosition(start), textPosition(end)};
}

// A line ends at a joined break or at a block's end that is no soft break;
// a line cut into pieces runs on through the blocks after its soft breaks.
// The walk either way stops at the first block start more than `reach`
// storage positions from `at`.
std::pair<int, int> Document::storageLineAround(int at, int reach) const {
  const QChar joined(blocks::kJoinedBreak);
  int start = -1;
  QTextBlock block = m_store->findBlock(at);
  for (int in = at - block.position(); start < 0; block = block.previous()) {
    const qsizetype found = in > 0 ? block.text().lastIndexOf(joined, in - 1) : -1;
    if (found >= 0)
      start = block.position() + int(found) + 1;
    else if (!m_soft->at(block.position() - 1) || at - block.position() > reach)
      start = block.position();
    else
      in = block.previous().length() - 1;
  }
  int end = -1;
  block = m_store->findBlock(at);
  for (int in = at - block.position(); end < 0; block = block.next(), in = 0) {
    const qsizetype found = block.text().indexOf(joined, in);
    const int blockEnd = block.position() + block.length() - 1;
    if (found >= 0)
      end = block.position() + int(found);
    else if (!m_soft->at(blockEnd) || blockEnd - at > reach)
      end = blockEnd;
  }
  return {start, end};
}

bool Document::deletionMayJoinLine(int position) const {
  // Longer than any word a key deletes in prose, or any character with the
  // marks that belong to it.
  constexpr qsizetype kFewCharacters = 64;
  if (!hasSoftBreaks())
    return false;
  // Looked at no further than a line that may be joined reaches: a line of
  // megabytes is not walked through on every key.
  const int reach = int(blocks::kLongLine + kFewCharacters) + 1;
  const auto [start, end] = storageLineAround(position, reach);
  const qsizetype pieces = m_soft->before(end) - m_soft->before(start);
  return pieces > 0 && end - start - pieces <= blocks::kLongLine + kFewCharacters;
}

bool Document::hasSoftBreaks() const {
  return m_soft->count() > 0;
}

bool Document::isSoftBreak(int position) const {
  return m_soft->at(position);
}

QString Document::storageText(int from, int to) const {
  Q_ASSERT(from <= to);
  QTextCursor cursor(m_store);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  return blocks::fromDocumentText(m_soft->strip(cursor.selectedText(), from));
}

MarkedText Document::markedStorageText(int from, int to) const {
  MarkedText text{storageText(from, to), {}};
  text.marks = marksIn(from, text.text);
  return text;
}

QString Document::text() const {
  return blocks::fromDocumentText(m_soft->strip(m_store->toRawText(), 0));
}

MarkedText Document::markedText() const {
  MarkedText all{text(), {}};
  all.marks = marksIn(0, all.text);
  return all;
}

MarkedText Document::markedRange(qsizetype from, qsizetype to) const {
  const auto [a, b] = storageRange(from, to);
  return markedStorageText(a, b);
}

bool Document::holds(const QString& text) const {
  return text.size() == length() && text == this->text();
}

bool Document::holds(const MarkedText& text) const {
  return holds(text.text) && marksIn(0, text.text) == text.marks;
}

void Document::loadText(const QString& text) {
  loadText(MarkedText{text, {}}, {});
}

bool Document::loadText(const QString& text, const Progress& progress) {
  return loadText(MarkedText{text, {}}, progress);
}

void Document::loadText(const MarkedText& text) {
  loadText(text, {});
}

// The text goes into a new store while the shown one stays as it is: the
// window can repaint between the pieces, and stopping throws the new one
// away with nothing to restore. The finished store takes the old one's
// place in one step. Its marks go on before anything shows it: one edit,
// with nothing to undo.
bool Document::loadText(const MarkedText& text, const Progress& progress) {
  // A load is no edit: changes still to be reported would be of a text that
  // is gone.
  Q_ASSERT(m_depth == 0);
  QTextDocument* const store = emptyStoreLikeThis();
  blocks::LoadedBlocks blocks;
  std::unique_ptr<SoftBreaks> soft;
  {
    QTextCursor cursor(store);
    const QTextCharFormat plain;
    const QTextCharFormat softBreak = SoftBreaks::format();
    for (qsizetype from = 0; from < text.text.size();) {
      const qsizetype end = blocks::pieceEnd(text.text, from);
      // One edit for the layout to hear of: told of every part of a long
      // line on its own, it would measure the widest block again each time.
      cursor.beginEditBlock();
      for (const blocks::LoadedBlocks::Part& part : blocks.convert(text.text, from, end)) {
        if (!part.text.isEmpty())
          cursor.insertText(part.text, plain);
        if (part.softBreak)
          cursor.insertBlock(QTextBlockFormat(), softBreak);
      }
      cursor.endEditBlock();
      from = end;
      if (progress && !progress(from, text.text.size())) {
        cursor = QTextCursor();
        delete store;
        return false;
      }
    }
    soft = std::make_unique<SoftBreaks>(store, blocks.softBreaks());
    if (!text.marks.empty()) {
      cursor.beginEditBlock();
      putOnMarks(store, soft.get(), 0, text);
      cursor.endEditBlock();
    }
  }
  store->setUndoRedoEnabled(true);
  store->setModified(false);
  const QPointer<QTextDocument> old = m_store;
  disconnect(m_store, nullptr, this, nullptr);
  m_store = store;
  m_soft = std::move(soft);
  m_shortened = Range{}; // of the old store
  watch();
  ++m_revision;
  Q_EMIT storageReplaced(store);
  delete old.data();
  if (isSignalConnected(QMetaMethod::fromSignal(&Document::loaded)))
    Q_EMIT loaded(readsBackAsLoaded(text) ? text : markedText());
  return true;
}

// Whether the document now holds `text` just as it was given: the store
// breaks lines at more than "\n" (and its joined breaks read back as "\n"),
// and a mark that does not fit its character is not put on. One pass over
// the text, without a copy of it.
bool Document::readsBackAsLoaded(const MarkedText& text) const {
  for (const QChar ch : text.text) {
    const char16_t c = ch.unicode();
    if (c == u'\r' || c == QChar::ParagraphSeparator || c == blocks::kJoinedBreak || c == 0xFDD0 ||
        c == 0xFDD1)
      return false;
  }
  qsizetype last = -1;
  for (const CodeMark& mark : text.marks) {
    if (mark.index <= last || mark.index >= text.text.size() ||
        !cp932::markFits(text.text.at(mark.index).unicode(), mark.code))
      return false;
    last = mark.index;
  }
  return true;
}

// A store with this one's settings, no text and no undo history; undo stays
// off until it is filled.
QTextDocument* Document::emptyStoreLikeThis() const {
  auto* made = new QTextDocument(const_cast<Document*>(this));
  made->setUndoRedoEnabled(false);
  made->setDocumentLayout(new StoreLayout(made));
  copySettings(m_store, made);
  return made;
}

// The store's own clearing starts it afresh, buffer and undo history
// included.
void Document::clear() {
  const qsizetype removed = length();
  beginEdit();
  ++m_recordingOwn;
  m_store->clear();
  --m_recordingOwn;
  m_soft->clear();
  restartTracking();
  setModified();
  if (removed > 0)
    record({0, removed, 0});
  endEdit();
}

void Document::applyEdits(const std::vector<Edit>& edits) {
  if (edits.empty())
    return;
  for (size_t i = 0; i < edits.size(); ++i) {
    Q_ASSERT(0 <= edits[i].from && edits[i].from <= edits[i].to && edits[i].to <= length());
    Q_ASSERT(i == 0 || edits[i - 1].to <= edits[i].from);
  }
  // Recorded edit by edit: the store reports one range from the first to
  // the last, which for a replacement all through a long text is all of it.
  std::vector<Change> changes;
  changes.reserve(edits.size());
  std::vector<std::pair<int, int>> ranges;
  ranges.reserve(edits.size());
  qsizetype grown = 0;
  for (const Edit& edit : edits) {
    ranges.push_back(storageRange(edit.from, edit.to));
    grown += edit.text.size() - (ranges.back().second - ranges.back().first);
  }
  beginEdit();
  ++m_recordingOwn;
  QTextCursor cursor(m_store);
  cursor.beginEditBlock();
  // From the last to the first, so that the ranges still to come keep
  // their places (and the soft breaks before them, which the store reports
  // only once the whole edit is done, theirs).
  for (size_t i = edits.size(); i-- > 0;) {
    const auto [from, to] = ranges[i];
    const qsizetype before = m_store->characterCount();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(edits[i].text, QTextCharFormat());
    const qsizetype removed = edits[i].to - edits[i].from;
    changes.push_back({edits[i].from, removed, to - from + m_store->characterCount() - before});
  }
  splitLongBlocks(ranges.front().first, int(ranges.back().second + grown));
  cursor.endEditBlock();
  --m_recordingOwn;
  restartTracking();
  // In the order of the text, each where it stands once those before it
  // are made.
  qsizetype shift = 0;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    if (change->removed == 0 && change->added == 0)
      continue;
    record({change->from + shift, change->removed, change->added});
    shift += change->added - change->removed;
  }
  endEdit();
  joinShortenedLines();
}

void Document::replace(QTextCursor& cursor, const MarkedText& text, History history) {
  Q_ASSERT(cursor.document() == m_store);
  // Nothing removed and nothing inserted: the text stays as it is, and so do
  // its modified flag and what can be undone.
  if (text.text.isEmpty() && !cursor.hasSelection())
    return;
  beginEdit();
  insertMarked(cursor, text);
  if (history == History::Dropped) {
    // The edit is recorded and then dropped with everything before it.
    // Turning undo off around it instead would have the store compact its
    // whole buffer every so often, a copy of the entire text in the middle
    // of a single command.
    dropUndo();
    setModified();
  }
  endEdit();
  joinShortenedLines();
}

bool Document::isModified() const {
  return m_store->isModified();
}

void Document::setModified() {
  m_store->setModified(true);
}

void Document::dropUndo() {
  const bool modified = isModified();
  m_store->clearUndoRedoStacks();
  m_store->setModified(modified);
}

void Document::unmarkFormat(QTextCharFormat& format) {
  format.clearProperty(kCodeProperty);
}

// Puts soft breaks into the lines of the blocks that reach into [from, to]
// and have grown too long, as one edit with the one in progress. Lines joined
// to such a line in its block stay whole.
void Document::splitLongBlocks(int from, int to) {
  std::vector<int> cuts;
  for (QTextBlock block = m_store->findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    if (block.length() - 1 <= blocks::kLongLine)
      continue;
    const QString text = block.text();
    const int start = block.position();
    for (qsizetype line = 0; line <= text.size();) {
      qsizetype end = text.indexOf(QChar(blocks::kJoinedBreak), line);
      if (end < 0)
        end = text.size();
      if (end - line > blocks::kLongLine) {
        blocks::cutsIn(QStringView(text).sliced(line, end - line), blocks::kPieceChars,
                       [&](qsizetype at) { cuts.push_back(start + int(line + at)); });
      }
      line = end + 1;
    }
  }
  if (cuts.empty())
    return;
  QTextCursor cursor(m_store);
  cursor.beginEditBlock();
  const QTextCharFormat softBreak = SoftBreaks::format();
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    cursor.setPosition(*cut);
    cursor.insertBlock(cursor.blockFormat(), softBreak);
  }
  cursor.endEditBlock();
}

// A line is kept in pieces only while it is longer than kLongLine: one that
// an edit has made that short again is made whole, so that its rows break at
// the edge of the area alone. The join changes no text and goes with the edit
// that shortened the line, as one step to undo; undone, the edit brings the
// pieces back with the text. Undo and redo never need a join of their own:
// every state they go back to had its lines joined when it was made, and a
// store with something to redo takes no edit that would drop it.
void Document::joinShortenedLines() {
  const Range shortened = std::exchange(m_shortened, Range{});
  if (shortened.to < 0 || m_soft->count() == 0 || m_store->isRedoAvailable())
    return;
  const int end = m_store->characterCount() - 1;
  const int from = qBound(0, shortened.from, end);
  const int to = qBound(from, shortened.to, end);
  // A line short enough to be whole that reaches into [from, to] lies within
  // kLongLine characters (and its soft breaks) of it.
  const int reach = int(blocks::kLongLine) + 1;
  const int windowFrom =
      m_soft->toDocument(qMax(qsizetype(0), m_soft->toText(from) - reach), SoftBreaks::Side::Before);
  const int windowTo = qMin(end, m_soft->toDocument(m_soft->toText(to) + reach,
                                                    SoftBreaks::Side::After));
  if (m_soft->before(windowTo) == m_soft->before(windowFrom))
    return;
  QTextCursor cursor(m_store);
  cursor.setPosition(windowFrom);
  cursor.setPosition(windowTo, QTextCursor::KeepAnchor);
  const QString window = cursor.selectedText();
  std::vector<int> joins;
  std::vector<int> lineBreaks; // the soft breaks of the line being read
  int start = windowFrom;
  for (qsizetype i = 0; i <= window.size(); ++i) {
    const int at = windowFrom + int(i);
    const bool separator = i < window.size() && window[i] == QChar::ParagraphSeparator;
    if (separator && m_soft->at(at)) {
      lineBreaks.push_back(at);
      continue;
    }
    if (i < window.size() && !separator && window[i] != QChar(blocks::kJoinedBreak))
      continue;
    // A line [start, at), whole in the window unless it reaches one of its
    // ends inside the text.
    const bool whole = (start > windowFrom || windowFrom == 0) && (at < windowTo || windowTo == end);
    if (whole && !lineBreaks.empty() && at >= from && start <= to &&
        at - start - qsizetype(lineBreaks.size()) <= blocks::kLongLine)
      joins.insert(joins.end(), lineBreaks.begin(), lineBreaks.end());
    lineBreaks.clear();
    start = at + 1;
  }
  if (joins.empty())
    return;
  const bool undoable = m_store->isUndoAvailable();
  ++m_recordingOwn;
  cursor.joinPreviousEditBlock();
  for (auto at = joins.rbegin(); at != joins.rend(); ++at) {
    cursor.setPosition(*at);
    cursor.setPosition(*at + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
  --m_recordingOwn;
  m_shortened = Range{};
  restartTracking();
  if (!undoable)
    dropUndo();
}

// The marks of the characters in [from, to) that fit them, indices counted
// from `from`; `text` holds those characters. Only characters that a mark
// may fit are looked up, so a long text with a few marks is one quick pass.
CodeMarks Document::marksIn(int from, QStringView text) const {
  CodeMarks marks;
  const std::vector<int> properties = markProperties(m_store);
  if (properties.empty())
    return marks;
  QTextBlock block;
  int blockEnd = -1;
  QTextBlock::iterator it;
  const qsizetype base = textPosition(from);
  for (qsizetype i = cp932::nextMarkable(text, 0); i < text.size();
       i = cp932::nextMarkable(text, i + 1)) {
    const int at = storagePosition(base + i, Side::After);
    if (at >= blockEnd) {
      block = m_store->findBlock(at);
      blockEnd = block.position() + block.length();
      it = block.begin();
    }
    while (!it.atEnd() && it.fragment().position() + it.fragment().length() <= at)
      ++it;
    if (it.atEnd())
      continue;
    const int property = propertyAt(properties, it.fragment());
    if (property < 0)
      continue;
    const quint16 code = codeOf(property, text[i].unicode());
    if (cp932::markFits(text[i].unicode(), code))
      marks.push_back({i, code});
  }
  return marks;
}

// Inserts `text` in place of the cursor's selection, in the format of the
// characters around it less their mark, and puts on the text's own marks:
// one edit, and one step to undo.
void Document::insertMarked(QTextCursor& cursor, const MarkedText& text) {
  QTextCharFormat format = cursor.charFormat();
  format.clearProperty(kCodeProperty);
  SoftBreaks::makeHard(format);
  cursor.beginEditBlock();
  const int start = cursor.selectionStart();
  cursor.insertText(text.text, format);
  putOnMarks(m_store, nullptr, start, text);
  splitLongBlocks(start, cursor.position());
  cursor.endEditBlock();
}

// Gives the characters of `text`, which stands at storage position `start`,
// the marks that fit them; a run of marks with one property value (raw
// bytes all have one) takes one format change. Without `soft`, the text
// holds no soft break.
void Document::putOnMarks(QTextDocument* store, const SoftBreaks* soft, int start,
                          const MarkedText& text) {
  const auto fits = [&text](const CodeMark& mark) {
    return mark.index >= 0 && mark.index < text.text.size() &&
           cp932::markFits(text.text.at(mark.index).unicode(), mark.code);
  };
  const qsizetype base = soft ? soft->toText(start) : 0;
  const auto at = [&](qsizetype index) {
    return soft ? soft->toDocument(base + index, SoftBreaks::Side::After) : start + int(index);
  };
  QTextCursor cursor(store);
  QTextCharFormat format;
  const CodeMarks& marks = text.marks;
  for (size_t i = 0; i < marks.size();) {
    if (!fits(marks[i])) {
      ++i;
      continue;
    }
    size_t last = i;
    const int first = at(marks[i].index);
    int end = first + 1;
    while (last + 1 < marks.size() &&
           propertyOf(marks[last + 1].code) == propertyOf(marks[i].code) &&
           marks[last + 1].index == marks[last].index + 1 && fits(marks[last + 1]) &&
           at(marks[last + 1].index) == end) {
      ++last;
      ++end;
    }
    cursor.setPosition(first);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    format.setProperty(kCodeProperty, propertyOf(marks[i].code));
    cursor.mergeCharFormat(format);
    i = last + 1;
  }
}

void Document::beginHandEdit(int start, int end) {
  Q_ASSERT(!m_hand && 0 <= start && start <= end);
  beginEdit();
  m_hand = HandEdit{start, end - start, m_store->characterCount()};
}

void Document::endHandEdit(int caret) {
  Q_ASSERT(m_hand);
  HandEdit hand = *std::exchange(m_hand, std::nullopt);
  if (hand.from < hand.to) {
    const int inserted = m_store->characterCount() - hand.storeLength + hand.replaced;
    hand.to = qMin(hand.to, m_store->characterCount() - 1);
    const bool exact = inserted > 0 && caret - inserted == hand.start;
    if (exact) {
      hand.from = hand.start;
      hand.to = caret;
    } else if (hand.from < hand.to) {
      // Marks may come off more than the text it changed: listeners read
      // that range again.
      const qsizetype at = textPosition(hand.from);
      const qsizetype span = textPosition(hand.to) - at;
      record({at, span, span});
    }
    unmark(hand.from, hand.to, exact);
  }
  endEdit();
  joinShortenedLines();
}

// Takes the marks off the characters in [from, to), joined to the edit
// before as one step to undo, and with `breaksToo` makes the block breaks
// among them hard ones (the range holds nothing but newly typed text then).
void Document::unmark(int from, int to, bool breaksToo) {
  const std::vector<int> properties = markProperties(m_store);
  if (properties.empty() && m_soft->count() == 0)
    return;
  struct Run {
    int start;
    int end;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  for (QTextBlock block = m_store->findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = qMax(from, fragment.position());
      const int end = qMin(to, fragment.position() + fragment.length());
      const QTextCharFormat format = fragment.charFormat();
      if ((propertyAt(properties, fragment) >= 0 || SoftBreaks::isSoft(format)) && start < end) {
        runs.push_back({start, end, format});
        runs.back().format.clearProperty(kCodeProperty);
        SoftBreaks::makeHard(runs.back().format);
      }
    }
    const int separator = block.position() + block.length() - 1;
    const QTextBlock next = block.next();
    if (breaksToo && next.isValid() && separator >= from && separator < to &&
        SoftBreaks::isSoft(next.charFormat())) {
      runs.push_back({separator, separator + 1, next.charFormat()});
      SoftBreaks::makeHard(runs.back().format);
    }
  }
  if (runs.empty())
    return;
  QTextCursor cursor(m_store);
  cursor.joinPreviousEditBlock();
  for (const Run& run : runs) {
    cursor.setPosition(run.start);
    cursor.setPosition(run.end, QTextCursor::KeepAnchor);
    cursor.setCharFormat(run.format);
  }
  cursor.endEditBlock();
}

} // namespace qm
