#include "platform/textarea.h"

#include "format/cp932.h"
#include "platform/documentbytes.h"

#include <algorithm>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qm {

namespace {

// A line break inside a block: see LoadedBlocks.
constexpr char16_t kJoinedBreak = QChar::LineSeparator;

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

// Turns the text into what goes into the document, a piece at a time, and
// counts the code page bytes of every block on the way.
class LoadedBlocks {
public:
  QString convert(QStringView piece) {
    QString out(piece.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* const units = piece.utf16();
    const qsizetype n = piece.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = units[i];
      const bool lineBreak = c == u'\n' || c == u'\r';
      if (!lineBreak && c != QChar::ParagraphSeparator && c != 0xFDD0 && c != 0xFDD1)
        continue;
      // The characters of a line go as they are, counted in one go.
      const QStringView line = piece.mid(start, i - start);
      std::copy(line.utf16(), line.utf16() + line.size(), to);
      to += line.size();
      m_bytes += cp932::byteCount(line);
      m_chars += line.size();
      if (!lineBreak) {
        // These break blocks in a document too.
        *to++ = c;
        endBlock();
      } else {
        if (c == u'\r' && i + 1 < n && units[i + 1] == u'\n')
          ++i;
        if (m_chars >= kBlockChars) {
          *to++ = u'\n';
          endBlock();
        } else {
          *to++ = kJoinedBreak;
          m_bytes += 2;
          ++m_chars;
        }
      }
      start = i + 1;
    }
    const QStringView rest = piece.mid(start);
    std::copy(rest.utf16(), rest.utf16() + rest.size(), to);
    to += rest.size();
    m_bytes += cp932::byteCount(rest);
    m_chars += rest.size();
    out.truncate(to - reinterpret_cast<char16_t*>(out.data()));
    return out;
  }

  // The byte counts of every block, the last one included.
  std::vector<quint32> counts() {
    std::vector<quint32> all = std::move(m_counts);
    all.push_back(quint32(m_bytes));
    return all;
  }

private:
  void endBlock() {
    m_counts.push_back(quint32(m_bytes));
    m_bytes = 0;
    m_chars = 0;
  }

  std::vector<quint32> m_counts;
  qint64 m_bytes = 0;
  qsizetype m_chars = 0;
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

} // namespace

TextArea::TextArea(QWidget* parent)
    : QPlainTextEdit(parent), m_bytes(new DocumentBytes(document())) {
  watchModified();
  setTabChangesFocus(true);
  setBackgroundVisible(false);
  setSelectionAlwaysShown(false);
}

// Undoing back to the loaded text must not make the text count as unchanged.
void TextArea::watchModified() {
  connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
    if (!modified)
      document()->setModified(true);
  });
}

TextArea::~TextArea() = default;

QString TextArea::selectedText() const {
  return fromDocumentText(textCursor().selectedText());
}

void TextArea::replaceSelection(const QString& text) {
  QTextCursor cursor = textCursor();
  // Nothing removed and nothing inserted: the text stays as it is, and so do
  // its modified flag and what can be undone (cutting an empty selection to
  // a holding area leaves Memo1 alone).
  if (text.isEmpty() && !cursor.hasSelection())
    return;
  // The edit is recorded and then dropped with everything before it. Turning
  // undo off around it instead would have the document compact its whole
  // buffer every so often, a copy of the entire text in the middle of a
  // single command.
  cursor.insertText(text);
  dropUndo();
  document()->setModified(true);
  setTextCursor(cursor);
  ensureCursorVisible();
}

// The widget's own clearing starts the document afresh, buffer and undo
// history included.
void TextArea::clearText() {
  clear();
  document()->setModified(true);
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
  return fromDocumentText(document()->toRawText());
}

bool TextArea::holds(const QString& text) const {
  // A document has one more position than characters, after the last.
  return text.size() == document()->characterCount() - 1 && text == this->text();
}

void TextArea::loadText(const QString& text) {
  loadText(text, {});
}

// The text goes into a new document while the shown one stays as it is: the
// window can repaint between the pieces, and stopping throws the new one
// away with nothing to restore. The finished document takes the old one's
// place in one step.
bool TextArea::loadText(const QString& text, const Progress& progress) {
  QTextDocument* const document = emptyDocumentLikeThis();
  LoadedBlocks blocks;
  {
    QTextCursor cursor(document);
    for (qsizetype from = 0; from < text.size();) {
      const qsizetype end = pieceEnd(text, from);
      cursor.insertText(blocks.convert(QStringView(text).mid(from, end - from)));
      from = end;
      if (progress && !progress(from, text.size())) {
        cursor = QTextCursor();
        delete document;
        return false;
      }
    }
  }
  document->setUndoRedoEnabled(true);
  document->setModified(false);
  adopt(document, new DocumentBytes(document, blocks.counts()));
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
void TextArea::adopt(QTextDocument* document, DocumentBytes* bytes) {
  // The widget deletes a document of its own making itself.
  QPointer<QTextDocument> old = this->document();
  setDocument(document);
  delete old.data();
  m_bytes = bytes;
  watchModified();
  setTextCursor(QTextCursor(document));
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

// Text indices are document positions: every block holds one line.
TextArea::Range TextArea::selectedRange() const {
  const QTextCursor cursor = textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd()};
}

void TextArea::selectRange(qsizetype from, qsizetype to) {
  const int end = document()->characterCount() - 1;
  QTextCursor cursor(document());
  cursor.setPosition(qBound(0, int(from), end));
  cursor.setPosition(qBound(0, int(to), end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TextArea::applyEdits(const std::vector<Edit>& edits) {
  if (edits.empty())
    return;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  // From the last to the first, so that the ranges still to come keep
  // their places.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    cursor.setPosition(int(edit->from));
    cursor.setPosition(int(edit->to), QTextCursor::KeepAnchor);
    cursor.insertText(edit->text, QTextCharFormat());
  }
  cursor.endEditBlock();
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
  QPlainTextEdit::keyPressEvent(event);
}

void TextArea::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  Q_EMIT focusGained();
}

} // namespace qm
