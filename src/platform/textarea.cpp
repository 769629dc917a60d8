#include "platform/textarea.h"

#include "platform/documentbytes.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qm {

namespace {

QString fromDocumentText(QString text) {
  // A document hands out its line breaks as paragraph separators.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

} // namespace

TextArea::TextArea(QWidget* parent)
    : QPlainTextEdit(parent), m_bytes(new DocumentBytes(document())) {
  setTabChangesFocus(true);
  setBackgroundVisible(false);
  setSelectionAlwaysShown(false);
  // Undoing back to the loaded text must not make the text count as unchanged.
  connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
    if (!modified && !m_loading)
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
  m_loading = true;
  // Counting the lines of the string at hand spares a copy of every block's
  // text, a fifth of the time a large file takes to load.
  m_bytes->expectText(text);
  setPlainText(text);
  m_bytes->forgetText();
  document()->setModified(false);
  m_loading = false;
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
