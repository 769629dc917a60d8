#include "platform/textarea.h"

#include "format/cp932.h"
#include "platform/documentbytes.h"
#include "platform/softbreaks.h"

#include <algorithm>
#include <climits>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace qm {

namespace {

// A line break inside a block: see LoadedBlocks.
constexpr char16_t kJoinedBreak = QChar::LineSeparator;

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

QString fromDocumentText(QString text) {
  // A document hands out its block breaks as paragraph separators; line
  // breaks inside a block are line separators. One pass for both: a large
  // text is read out for every save and search.
  if (text.isEmpty())
    return text;
  char16_t* const units = reinterpret_cast<char16_t*>(text.data());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (units[i] == QChar::ParagraphSeparator || units[i] == kJoinedBreak)
      units[i] = u'\n';
  }
  return text;
}

// Loaded text goes into blocks of several lines each. Every block costs the
// document far more than its characters do (a node in two trees, its
// fragments, a walk over the cursors on every insertion: 80 % of the time a
// bare QPlainTextEdit takes to load a large article), so joining the lines
// of a block with line separators, which the layout breaks lines at and the
// text area hands out as line breaks, makes a large file load about twice as
// fast. A key typed lays out its whole block again, so blocks stay small:
// with a few hundred characters a key costs about a millisecond, with a
// thousand it can cost tens of milliseconds.
constexpr qsizetype kBlockChars = 250;

// A line longer than this goes into blocks of kPieceChars characters joined
// by soft breaks: in one block, every key typed in a line of 100,000
// characters would lay out all of it (a quarter of a second and more), and a
// line of millions would take the layout gigabytes. Lines of an ordinary
// paragraph stay whole.
constexpr qsizetype kLongLine = 1000;
// About what a block of joined lines comes to (kBlockChars and the rest of
// the line that reaches it), so that a file without line breaks makes no
// more blocks than one of the same size with them.
constexpr qsizetype kPieceChars = 300;

bool breaksBlock(char16_t c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

// Whether a soft break may go before text[at]: never inside a surrogate
// pair, nor between a character and the marks, joiners and variation
// selectors that belong to it, which the layout would then draw apart.
bool splitsWell(QStringView text, qsizetype at) {
  const QChar c = text[at];
  if (c.isLowSurrogate() || c.unicode() == 0x200D ||
      (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F))
    return false;
  if (at > 0 && text[at - 1].unicode() == 0x200D)
    return false;
  const QChar::Category category = c.category();
  return category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
         category != QChar::Mark_Enclosing;
}

// Where the soft breaks go in `text`: every kPieceChars characters or a
// little after, counted from `first` on.
template <typename Cut> void cutsIn(QStringView text, qsizetype first, Cut cut) {
  for (qsizetype at = first; at < text.size(); at += kPieceChars) {
    while (at < text.size() && !splitsWell(text, at))
      ++at;
    if (at >= text.size())
      return;
    cut(at);
  }
}

// Turns the text into what goes into the document, a piece at a time, and
// counts the code page bytes of every block on the way.
class LoadedBlocks {
public:
  // Text for the document, and whether a soft break follows it; the text
  // lasts until the next convert().
  struct Part {
    QString text;
    bool softBreak = false;
  };

  // The characters [from, to) of `all`.
  std::vector<Part> convert(QStringView all, qsizetype from, qsizetype to) {
    m_parts.clear();
    m_partStart = 0;
    m_out = QString(to - from, Qt::Uninitialized);
    m_to = reinterpret_cast<char16_t*>(m_out.data());
    const char16_t* const units = all.utf16();
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
      const char16_t c = units[i];
      if (!breaksBlock(c))
        continue;
      line(all, start, i, true);
      if (c != u'\n' && c != u'\r') {
        // These break blocks in a document too.
        put(c);
        endBlock();
      } else {
        if (c == u'\r' && i + 1 < to && units[i + 1] == u'\n')
          ++i;
        if (m_chars >= kBlockChars) {
          put(u'\n');
          endBlock();
        } else {
          put(kJoinedBreak);
          m_bytes += 2;
          ++m_chars;
        }
      }
      m_lineChars = 0;
      m_lineKnown = false;
      start = i + 1;
    }
    line(all, start, to, false);
    finishPart(false);
    return std::move(m_parts);
  }

  // The byte counts of every block, the last one included.
  std::vector<quint32> counts() {
    std::vector<quint32> all = std::move(m_counts);
    all.push_back(quint32(m_bytes));
    return all;
  }

  // The document positions of the soft breaks.
  std::vector<int> softBreaks() { return std::move(m_soft); }

private:
  // The characters [start, end) of a line, the whole rest of it when
  // `complete`.
  void line(QStringView all, qsizetype start, qsizetype end, bool complete) {
    QStringView text = all.mid(start, end - start);
    if (!m_lineKnown) {
      qsizetype length = m_lineChars + text.size();
      for (qsizetype j = end;
           !complete && j < all.size() && length <= kLongLine && !breaksBlock(all[j].unicode());
           ++j)
        ++length;
      m_long = length > kLongLine;
      m_lineKnown = true;
    }
    m_lineChars += text.size();
    if (!m_long) {
      append(text);
      return;
    }
    // A cut that would fall at the end of this piece waits for the next one,
    // which may start with a mark that must stay with the character before.
    qsizetype done = 0;
    cutsIn(text, qMax<qsizetype>(0, kPieceChars - m_chars), [&](qsizetype at) {
      append(text.mid(done, at - done));
      done = at;
      softBreak();
    });
    append(text.mid(done));
  }

  void append(QStringView text) {
    std::copy(text.utf16(), text.utf16() + text.size(), m_to);
    m_to += text.size();
    m_bytes += cp932::byteCount(text);
    m_chars += text.size();
    m_position += text.size();
  }

  void put(char16_t c) {
    *m_to++ = c;
    ++m_position;
  }

  void softBreak() {
    finishPart(true);
    m_soft.push_back(int(m_position));
    ++m_position;
    endBlock();
  }

  void finishPart(bool softBreak) {
    const qsizetype done = m_to - reinterpret_cast<const char16_t*>(m_out.constData());
    if (m_partStart == 0 && !softBreak) {
      // The whole piece, as a text without long lines always is.
      m_out.truncate(done);
      m_parts.push_back({std::move(m_out), false});
    } else {
      // The parts go into the document before the next piece is converted.
      m_parts.push_back(
          {QString::fromRawData(m_out.constData() + m_partStart, done - m_partStart), softBreak});
    }
    m_partStart = done;
  }

  void endBlock() {
    m_counts.push_back(quint32(m_bytes));
    m_bytes = 0;
    m_chars = 0;
  }

  std::vector<Part> m_parts;
  QString m_out;
  char16_t* m_to = nullptr;
  qsizetype m_partStart = 0;
  std::vector<quint32> m_counts;
  std::vector<int> m_soft;
  qint64 m_bytes = 0;
  qsizetype m_chars = 0;
  qint64 m_position = 0;
  qsizetype m_lineChars = 0;
  bool m_lineKnown = false;
  bool m_long = false;
};

// Characters put into the document between two looks at the progress: small
// enough that the window repaints and a cancel is heard within a moment,
// large enough that the pieces cost nothing.
constexpr qsizetype kLoadPiece = 256 * 1024;

// Where the piece that starts at `from` ends: never between the halves of a
// CR LF or of a surrogate pair, which would split a line break or a
// character in two.
qsizetype pieceEnd(const QString& text, qsizetype from) {
  qsizetype end = qMin(text.size(), from + kLoadPiece);
  while (end < text.size() && end > from + 1 &&
         (text.at(end - 1) == QLatin1Char('\r') || text.at(end - 1).isHighSurrogate()))
    --end;
  return end;
}

// The mark property of each format the document knows, by format index, -1 for
// none; empty when no format has ever held a mark, so that a text without
// marks needs no look at its characters. (A document keeps the formats once
// used until it is cleared.)
std::vector<int> markProperties(const QTextDocument* document) {
  const QList<QTextFormat> formats = document->allFormats();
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

// A copy made in this program: the text with its marks. Only such an object,
// which never leaves the process, hands marks over; text from anywhere else,
// other programs and other instances of this one included, comes as plain
// text.
class MarkedMimeData : public QMimeData {
  Q_OBJECT
public:
  explicit MarkedMimeData(MarkedText text) : m_text(std::move(text)) { setText(m_text.text); }
  const MarkedText& markedText() const { return m_text; }

private:
  MarkedText m_text;
};

} // namespace

TextArea::TextArea(QWidget* parent)
    : QPlainTextEdit(parent), m_soft(new SoftBreaks(document(), {})),
      m_bytes(new DocumentBytes(document(), m_soft)) {
  watchDocument();
  setTabChangesFocus(true);
  setBackgroundVisible(false);
  setSelectionAlwaysShown(false);
}

// Follows the document shown, a new one after every load.
void TextArea::watchDocument() {
  // Undoing back to the loaded text must not make the text count as
  // unchanged.
  connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
    if (!modified)
      document()->setModified(true);
  });
  // The document reports a change in three steps: its range, then the
  // cursors it moved, then that it is done.
  connect(document(), &QTextDocument::contentsChange, this, &TextArea::noteChange);
  connect(document(), &QTextDocument::cursorPositionChanged, this, [this] { m_textMoved = true; });
  connect(document(), &QTextDocument::contentsChanged, this, &TextArea::reportChange);
  resetChangeTracking();
}

TextArea::~TextArea() = default;

int TextArea::documentPosition(qsizetype position, Side side) const {
  return m_soft->toDocument(qBound(qsizetype(0), position, characters()),
                            side == Side::Before ? SoftBreaks::Side::Before
                                                 : SoftBreaks::Side::After);
}

qsizetype TextArea::textPosition(int position) const {
  return m_soft->toText(position);
}

std::pair<int, int> TextArea::documentRange(qsizetype from, qsizetype to) const {
  const int start = documentPosition(from, Side::After);
  return {start, to <= from ? start : documentPosition(to, Side::Before)};
}

// Characters of the text, soft breaks left out.
qsizetype TextArea::characters() const {
  return document()->characterCount() - 1 - m_soft->count();
}

// The text of the document positions [from, to).
QString TextArea::documentText(int from, int to) const {
  QTextCursor cursor(document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  return fromDocumentText(m_soft->strip(cursor.selectedText(), from));
}

QString TextArea::selectedText() const {
  const QTextCursor cursor = textCursor();
  return documentText(cursor.selectionStart(), cursor.selectionEnd());
}

MarkedText TextArea::markedSelection() const {
  MarkedText selection{selectedText(), {}};
  selection.marks = marksIn(textCursor().selectionStart(), selection.text);
  return selection;
}

void TextArea::replaceSelection(const QString& text) {
  replaceSelection(MarkedText{text, {}});
}

void TextArea::replaceSelection(const MarkedText& text) {
  QTextCursor cursor = textCursor();
  // Nothing removed and nothing inserted: the text stays as it is, and so do
  // its modified flag and what can be undone (cutting an empty selection to
  // a holding area leaves Memo1 alone).
  if (text.text.isEmpty() && !cursor.hasSelection())
    return;
  // The edit is recorded and then dropped with everything before it. Turning
  // undo off around it instead would have the document compact its whole
  // buffer every so often, a copy of the entire text in the middle of a
  // single command.
  insertMarked(cursor, text);
  dropUndo();
  document()->setModified(true);
  setTextCursor(cursor);
  ensureCursorVisible();
}

// The widget's own clearing starts the document afresh, buffer and undo
// history included.
void TextArea::clearText() {
  const qsizetype removed = m_length;
  forgetCaretMark();
  m_quiet = true;
  clear();
  m_quiet = false;
  m_soft->clear();
  resetChangeTracking();
  document()->setModified(true);
  if (removed > 0)
    report(0, removed, 0);
}

// Clearing gives the text typed next the character format at the caret,
// which must not bring a mark along: the caret goes to the start with that
// format less its mark.
void TextArea::forgetCaretMark() {
  QTextCharFormat format = textCursor().charFormat();
  format.clearProperty(kCodeProperty);
  setTextCursor(QTextCursor(document()));
  setCurrentCharFormat(format);
}

qint64 TextArea::selectionStart() const {
  return m_bytes->between(0, textCursor().selectionStart());
}

qint64 TextArea::selectionLength() const {
  const QTextCursor cursor = textCursor();
  return m_bytes->between(cursor.selectionStart(), cursor.selectionEnd());
}

void TextArea::setSelectionLength(qint64 bytes) {
  QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  cursor.setPosition(start);
  cursor.setPosition(m_bytes->advance(start, qMax<qint64>(0, bytes)), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

qint64 TextArea::textLength() const {
  return m_bytes->total();
}

QString TextArea::text() const {
  return fromDocumentText(m_soft->strip(document()->toRawText(), 0));
}

MarkedText TextArea::markedText() const {
  MarkedText all{text(), {}};
  all.marks = marksIn(0, all.text);
  return all;
}

MarkedText TextArea::markedRange(qsizetype from, qsizetype to) const {
  const auto [a, b] = documentRange(from, to);
  MarkedText range{documentText(a, b), {}};
  range.marks = marksIn(a, range.text);
  return range;
}

bool TextArea::holds(const QString& text) const {
  return text.size() == characters() && text == this->text();
}

bool TextArea::holds(const MarkedText& text) const {
  return holds(text.text) && marksIn(0, text.text) == text.marks;
}

void TextArea::loadText(const QString& text) {
  loadText(MarkedText{text, {}}, {});
}

bool TextArea::loadText(const QString& text, const Progress& progress) {
  return loadText(MarkedText{text, {}}, progress);
}

void TextArea::loadText(const MarkedText& text) {
  loadText(text, {});
}

// The text goes into a new document while the shown one stays as it is: the
// window can repaint between the pieces, and stopping throws the new one
// away with nothing to restore. The finished document takes the old one's
// place in one step. Its marks go on before anything counts its bytes or
// shows it: one edit, with nothing to undo.
bool TextArea::loadText(const MarkedText& text, const Progress& progress) {
  QTextDocument* const document = emptyDocumentLikeThis();
  LoadedBlocks blocks;
  SoftBreaks* soft = nullptr;
  {
    QTextCursor cursor(document);
    const QTextCharFormat plain;
    const QTextCharFormat softBreak = SoftBreaks::format();
    for (qsizetype from = 0; from < text.text.size();) {
      const qsizetype end = pieceEnd(text.text, from);
      // One edit for the layout to hear of: told of every part of a long
      // line on its own, it would measure the widest block again each time.
      cursor.beginEditBlock();
      for (const LoadedBlocks::Part& part : blocks.convert(text.text, from, end)) {
        if (!part.text.isEmpty())
          cursor.insertText(part.text, plain);
        if (part.softBreak)
          cursor.insertBlock(QTextBlockFormat(), softBreak);
      }
      cursor.endEditBlock();
      from = end;
      if (progress && !progress(from, text.text.size())) {
        cursor = QTextCursor();
        delete document;
        return false;
      }
    }
    soft = new SoftBreaks(document, blocks.softBreaks());
    if (!text.marks.empty()) {
      cursor.beginEditBlock();
      putOnMarks(document, soft, 0, text);
      cursor.endEditBlock();
    }
  }
  document->setUndoRedoEnabled(true);
  document->setModified(false);
  adopt(document, soft, new DocumentBytes(document, soft, blocks.counts()));
  if (isSignalConnected(QMetaMethod::fromSignal(&TextArea::loaded)))
    Q_EMIT loaded(readsBackAsLoaded(text) ? text : markedText());
  return true;
}

// Whether the area now holds `text` just as it was given: the document
// breaks lines at more than "\n" (and the area reads its own line
// separators back as "\n"), and a mark that does not fit its character is
// not put on. One pass over the text, without a copy of it.
bool TextArea::readsBackAsLoaded(const MarkedText& text) const {
  for (const QChar ch : text.text) {
    const char16_t c = ch.unicode();
    if (c == u'\r' || c == QChar::ParagraphSeparator || c == kJoinedBreak || c == 0xFDD0 ||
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

// A document with this one's settings, no text and no undo history; undo
// stays off until it is filled.
QTextDocument* TextArea::emptyDocumentLikeThis() {
  const QTextDocument* const shown = document();
  auto* made = new QTextDocument(this);
  made->setUndoRedoEnabled(false);
  made->setDefaultFont(shown->defaultFont());
  made->setDefaultTextOption(shown->defaultTextOption());
  made->setDocumentMargin(shown->documentMargin());
  made->setDefaultCursorMoveStyle(shown->defaultCursorMoveStyle());
  auto* layout = new QPlainTextDocumentLayout(made);
  if (const auto* shownLayout = qobject_cast<QPlainTextDocumentLayout*>(shown->documentLayout()))
    layout->setCursorWidth(shownLayout->cursorWidth());
  made->setDocumentLayout(layout);
  return made;
}

// Shows `document` in place of the current one, which goes: caret at the
// start, scrolled to the top, not modified.
void TextArea::adopt(QTextDocument* document, SoftBreaks* soft, DocumentBytes* bytes) {
  // The widget deletes a document of its own making itself.
  QPointer<QTextDocument> old = this->document();
  setDocument(document);
  delete old.data();
  m_soft = soft;
  m_bytes = bytes;
  watchDocument();
  setTextCursor(QTextCursor(document));
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

TextArea::Range TextArea::selectedRange() const {
  const QTextCursor cursor = textCursor();
  return {textPosition(cursor.selectionStart()), textPosition(cursor.selectionEnd())};
}

void TextArea::selectRange(qsizetype from, qsizetype to) {
  // The anchor and the caret each on the side of a soft break that faces
  // the other; a caret alone after it, at the start of a shown line.
  const int anchor = documentPosition(from, from <= to ? Side::After : Side::Before);
  const int caret =
      from == to ? anchor : documentPosition(to, from < to ? Side::Before : Side::After);
  QTextCursor cursor(document());
  cursor.setPosition(anchor);
  cursor.setPosition(caret, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

qsizetype TextArea::caretPosition() const {
  return textPosition(textCursor().position());
}

qsizetype TextArea::anchorPosition() const {
  return textPosition(textCursor().anchor());
}

void TextArea::resetChangeTracking() {
  m_length = characters();
  m_endWitness = QTextCursor(document());
  m_endWitness.movePosition(QTextCursor::End);
  m_changeNoted = false;
  m_textMoved = false;
}

// The change in text positions, as the soft breaks, which hear of every
// change first (they are made with the document, before it is watched),
// worked it out.
void TextArea::noteChange() {
  if (m_quiet)
    return;
  if (m_changeNoted) // never seen: a second range before the first was done
    reportChange();
  const SoftBreaks::Change change = m_soft->lastChange();
  m_changeNoted = true;
  m_changeFrom = int(change.from);
  m_changeRemoved = int(change.removed);
  m_changeAdded = int(change.added);
}

void TextArea::reportChange() {
  if (m_quiet || !m_changeNoted)
    return;
  m_changeNoted = false;
  const qsizetype before = m_length;
  const qsizetype after = characters();
  // Only an insertion at the very end can leave every cursor where it was
  // (undo puts text back that way), and it makes the text longer.
  if (!std::exchange(m_textMoved, false) && before == after)
    return; // the text is as it was
  m_length = after;
  // A range that takes in the paragraph mark after the last line reaches one
  // past the text.
  qsizetype from = qMin<qsizetype>(m_changeFrom, qMin(before, after));
  qsizetype removed = qMin<qsizetype>(m_changeRemoved, before - from);
  qsizetype added = qMin<qsizetype>(m_changeAdded, after - from);
  if (added - removed != after - before) {
    // Numbers that do not add up: the whole text is the one safe answer.
    from = 0;
    removed = before;
    added = after;
  }
  // Soft breaks put in or taken out change no text.
  if (removed == 0 && added == 0)
    return;
  report(from, removed, added);
}

// Emits edited(), or, while an edit made by hand runs, adds the change to
// the one held back: what the text of both together replaced, and by what.
void TextArea::report(qsizetype from, qsizetype removed, qsizetype added) {
  if (!m_holding) {
    Q_EMIT edited(from, removed, added);
    return;
  }
  if (!m_held) {
    m_held = HeldChange{from, removed, added};
    return;
  }
  HeldChange& held = *m_held;
  const qsizetype start = qMin(held.from, from);
  const qsizetype end = qMax(held.from + held.added, from + removed);
  held = HeldChange{start, end - held.added + held.removed - start, end - removed + added - start};
}

void TextArea::releaseReports() {
  m_holding = false;
  if (const std::optional<HeldChange> held = std::exchange(m_held, std::nullopt))
    Q_EMIT edited(held->from, held->removed, held->added);
}

void TextArea::applyEdits(const std::vector<Edit>& edits) {
  if (edits.empty())
    return;
  // Reported edit by edit: the document reports one range from the first to
  // the last, which for a replacement all through a long text is all of it.
  struct Change {
    qsizetype from, removed, added;
  };
  std::vector<Change> changes;
  changes.reserve(edits.size());
  std::vector<std::pair<int, int>> ranges;
  ranges.reserve(edits.size());
  qsizetype grown = 0;
  for (const Edit& edit : edits) {
    ranges.push_back(documentRange(edit.from, edit.to));
    grown += edit.text.size() - (ranges.back().second - ranges.back().first);
  }
  m_quiet = true;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  // From the last to the first, so that the ranges still to come keep
  // their places (and the soft breaks before them, which the document
  // reports only once the whole edit is done, theirs).
  for (size_t i = edits.size(); i-- > 0;) {
    const auto [from, to] = ranges[i];
    const qsizetype before = document()->characterCount();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(edits[i].text, QTextCharFormat());
    const qsizetype removed = edits[i].to - edits[i].from;
    changes.push_back({edits[i].from, removed, to - from + document()->characterCount() - before});
  }
  splitLongBlocks(ranges.front().first, int(ranges.back().second + grown));
  cursor.endEditBlock();
  m_quiet = false;
  resetChangeTracking();
  // In the order of the text, each where it stands once those before it
  // are made.
  qsizetype shift = 0;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    if (change->removed == 0 && change->added == 0)
      continue;
    report(change->from + shift, change->removed, change->added);
    shift += change->added - change->removed;
  }
}

// Puts soft breaks into the blocks that reach into [from, to] and have grown
// too long, as one edit with the one in progress.
void TextArea::splitLongBlocks(int from, int to) {
  std::vector<int> cuts;
  for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    if (block.length() - 1 <= kLongLine)
      continue;
    const QString text = block.text();
    const int start = block.position();
    cutsIn(text, kPieceChars, [&](qsizetype at) { cuts.push_back(start + int(at)); });
  }
  if (cuts.empty())
    return;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  const QTextCharFormat softBreak = SoftBreaks::format();
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    cursor.setPosition(*cut);
    cursor.insertBlock(cursor.blockFormat(), softBreak);
  }
  cursor.endEditBlock();
}

// The marks of the characters in [from, to) that fit them, indices counted
// from `from`; `text` holds those characters. Only characters that a mark
// may fit are looked up, so a long text with a few marks is one quick pass.
CodeMarks TextArea::marksIn(int from, QStringView text) const {
  CodeMarks marks;
  const std::vector<int> properties = markProperties(document());
  if (properties.empty())
    return marks;
  QTextBlock block;
  int blockEnd = -1;
  QTextBlock::iterator it;
  const qsizetype base = textPosition(from);
  for (qsizetype i = cp932::nextMarkable(text, 0); i < text.size();
       i = cp932::nextMarkable(text, i + 1)) {
    const int at = documentPosition(base + i, Side::After);
    if (at >= blockEnd) {
      block = document()->findBlock(at);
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
void TextArea::insertMarked(QTextCursor& cursor, const MarkedText& text) {
  QTextCharFormat format = cursor.charFormat();
  format.clearProperty(kCodeProperty);
  SoftBreaks::makeHard(format);
  cursor.beginEditBlock();
  const int start = cursor.selectionStart();
  cursor.insertText(text.text, format);
  putOnMarks(document(), nullptr, start, text);
  splitLongBlocks(start, cursor.position());
  cursor.endEditBlock();
}

// Gives the characters of `text`, which stands at document position
// `start`, the marks that fit them; a run of marks with one property value
// (raw bytes all have one) takes one format change. Without `soft`, the text
// holds no soft break.
void TextArea::putOnMarks(QTextDocument* document, const SoftBreaks* soft, int start,
                          const MarkedText& text) {
  const auto fits = [&text](const CodeMark& mark) {
    return mark.index >= 0 && mark.index < text.text.size() &&
           cp932::markFits(text.text.at(mark.index).unicode(), mark.code);
  };
  const qsizetype base = soft ? soft->toText(start) : 0;
  const auto at = [&](qsizetype index) {
    return soft ? soft->toDocument(base + index, SoftBreaks::Side::After) : start + int(index);
  };
  QTextCursor cursor(document);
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

// Runs an edit made by hand (typing, composing), then takes off every mark
// that the text it inserted took over from the characters around it. Such an
// edit puts its text in place of the selection and leaves the caret after
// it; should it have done anything else, the marks come off all it reported
// as changed (composing reports the whole line), which may cost a file code
// but never lets typed text pass for a raw byte. Typed into an empty block
// after a soft break, text takes that break's format: a line break typed
// there would be soft too, and comes out of it as well.
template <typename Change> void TextArea::editByHand(Change change) {
  // The change is reported once the marks are off the text it inserted.
  m_holding = true;
  const QTextCursor before = textCursor();
  const int start = before.selectionStart();
  const int replaced = before.selectionEnd() - start;
  const int length = document()->characterCount();
  int from = INT_MAX;
  int to = -1;
  const QMetaObject::Connection watch =
      connect(document(), &QTextDocument::contentsChange, this, [&](int position, int, int added) {
        if (added > 0) {
          from = qMin(from, position);
          to = qMax(to, position + added);
        }
      });
  change();
  disconnect(watch);
  if (from < to) {
    const int caret = textCursor().position();
    const int inserted = document()->characterCount() - length + replaced;
    to = qMin(to, document()->characterCount() - 1);
    const bool exact = inserted > 0 && caret - inserted == start;
    if (exact) {
      from = start;
      to = caret;
    } else if (from < to) {
      // Marks may come off more than the text it changed: listeners read
      // that range again.
      const qsizetype at = textPosition(from);
      const qsizetype span = textPosition(to) - at;
      report(at, span, span);
    }
    unmark(from, to, exact);
  }
  releaseReports();
}

// Takes the marks off the characters in [from, to), joined to the edit
// before as one step to undo, and with `breaksToo` makes the block breaks
// among them hard ones (the range holds nothing but newly typed text then).
// The byte counts stay where only formats change.
void TextArea::unmark(int from, int to, bool breaksToo) {
  const std::vector<int> properties = markProperties(document());
  if (properties.empty() && m_soft->count() == 0)
    return;
  struct Run {
    int start;
    int end;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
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
  m_bytes->setFormatOnly(true);
  QTextCursor cursor(document());
  cursor.joinPreviousEditBlock();
  for (const Run& run : runs) {
    cursor.setPosition(run.start);
    cursor.setPosition(run.end, QTextCursor::KeepAnchor);
    cursor.setCharFormat(run.format);
  }
  cursor.endEditBlock();
  m_bytes->setFormatOnly(false);
}

bool TextArea::isModified() const {
  return document()->isModified();
}

bool TextArea::wordWrap() const {
  return lineWrapMode() != NoWrap;
}

void TextArea::setWordWrap(bool on) {
  setLineWrapMode(on ? WidgetWidth : NoWrap);
  setTextCursor(QTextCursor(document()));
  dropUndo();
  ensureCursorVisible();
}

void TextArea::dropUndo() {
  const bool modified = isModified();
  document()->clearUndoRedoStacks();
  document()->setModified(modified);
}

// The area paints its selection in the inactive colours while it has no
// focus; by default those are the colours of unselected text, so that the
// selection stays but is shown only while the area has the focus.
void TextArea::setSelectionAlwaysShown(bool shown) {
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, shown ? QPalette::Highlight : QPalette::Base));
  colours.setColor(
      QPalette::Inactive, QPalette::HighlightedText,
      colours.color(QPalette::Active, shown ? QPalette::HighlightedText : QPalette::Text));
  setPalette(colours);
}

void TextArea::setContextMenu(QMenu* menu) {
  m_contextMenu = menu;
}

void TextArea::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_contextMenu) {
    QPlainTextEdit::contextMenuEvent(event);
    return;
  }
  setFocus(Qt::PopupFocusReason);
  const QPoint at =
      event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0));
  m_contextMenu->popup(at);
}

// Shift+F10 asks for the context menu as the menu key does.
void TextArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    QContextMenuEvent request(QContextMenuEvent::Keyboard, cursorRect().center(),
                              mapToGlobal(cursorRect().center()));
    contextMenuEvent(&request);
    return;
  }
  // Undo and redo give back what was there, marks included; pasting
  // decides about marks itself.
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::Paste)) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  stepOverSoftBreaks(event);
  const int before = textCursor().position();
  const int revision = document()->revision();
  editByHand([&] { QPlainTextEdit::keyPressEvent(event); });
  // A step left or right that crossed only a soft break, which the text does
  // not have, goes on by one more.
  const int after = textCursor().position();
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      document()->revision() == revision && after != before &&
      textPosition(after) == textPosition(before))
    QPlainTextEdit::keyPressEvent(event);
}

// A key that deletes next to the caret, with nothing selected, deletes the
// character on the far side of the soft breaks there, not just a soft break.
void TextArea::stepOverSoftBreaks(const QKeyEvent* event) {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection() || m_soft->count() == 0)
    return;
  const bool backward = (event->key() == Qt::Key_Backspace &&
                         !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) ||
                        event->matches(QKeySequence::DeleteStartOfWord);
  const bool forward =
      event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord);
  int position = cursor.position();
  if (backward) {
    while (position > 0 && m_soft->at(position - 1))
      --position;
  } else if (forward) {
    while (m_soft->at(position))
      ++position;
  }
  if (position == cursor.position())
    return;
  cursor.setPosition(position);
  setTextCursor(cursor);
}

void TextArea::inputMethodEvent(QInputMethodEvent* event) {
  // Text being composed changes no character: the document reports its
  // whole block as changed, which must not take the marks off it.
  if (event->commitString().isEmpty() && event->replacementLength() == 0) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  editByHand([&] { QPlainTextEdit::inputMethodEvent(event); });
}

QMimeData* TextArea::createMimeDataFromSelection() const {
  return new MarkedMimeData(markedSelection());
}

void TextArea::insertFromMimeData(const QMimeData* source) {
  if (!source || isReadOnly())
    return;
  const auto* ours = qobject_cast<const MarkedMimeData*>(source);
  if (!ours && !source->hasText())
    return;
  QTextCursor cursor = textCursor();
  insertMarked(cursor, ours ? ours->markedText() : MarkedText{source->text(), {}});
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TextArea::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  Q_EMIT focusGained();
}

} // namespace qm

#include "textarea.moc"
