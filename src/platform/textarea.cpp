#include "platform/textarea.h"

#include "document/document.h"
#include "platform/inkedlayout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <utility>

namespace qm {

namespace {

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

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent), m_model(new Document(this)) {
  // The document's store takes the settings the widget gave its own first
  // store, which goes.
  m_model->takeSettingsOf(document());
  setDocument(m_model->storage());
  connect(m_model, &Document::storageReplaced, this, &TextArea::showStore);
  setTabChangesFocus(true);
  setBackgroundVisible(false);
  setSelectionAlwaysShown(false);
}

TextArea::~TextArea() = default;

// Shows a store just loaded in place of the current one: caret at the
// start, scrolled to the top.
void TextArea::showStore(QTextDocument* store) {
  setDocument(store);
  setTextCursor(QTextCursor(store));
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TextArea::showAtTop(qsizetype position) {
  selectRange(position, position);
  // The vertical scroll bar of a plain text edit counts rows.
  const int at = textCursor().position();
  const QTextBlock block = document()->findBlock(at);
  const QTextLine row = block.layout()->lineForTextPosition(at - block.position());
  verticalScrollBar()->setValue(block.firstLineNumber() + (row.isValid() ? row.lineNumber() : 0));
}

QString TextArea::modelText() const {
  return m_model->text();
}

QString TextArea::selectedText() const {
  const QTextCursor cursor = textCursor();
  return m_model->storageText(cursor.selectionStart(), cursor.selectionEnd());
}

MarkedText TextArea::markedSelection() const {
  const QTextCursor cursor = textCursor();
  return m_model->markedStorageText(cursor.selectionStart(), cursor.selectionEnd());
}

void TextArea::replaceSelection(const QString& text) {
  replaceSelection(MarkedText{text, {}});
}

// Nothing removed and nothing inserted changes nothing (cutting an empty
// selection to a holding area leaves Memo1 alone).
void TextArea::replaceSelection(const MarkedText& text) {
  QTextCursor cursor = textCursor();
  if (text.text.isEmpty() && !cursor.hasSelection())
    return;
  m_model->replace(cursor, text, Document::History::Dropped);
  setTextCursor(cursor);
  ensureCursorVisible();
}

// Clearing gives the text typed next the character format at the caret,
// which must not bring a mark along: the caret goes to the start with that
// format less its mark.
void TextArea::clearText() {
  QTextCharFormat format = textCursor().charFormat();
  Document::unmarkFormat(format);
  m_model->clear();
  setTextCursor(QTextCursor(document()));
  setCurrentCharFormat(format);
}

TextArea::Range TextArea::selectedRange() const {
  const QTextCursor cursor = textCursor();
  return {m_model->textPosition(cursor.selectionStart()),
          m_model->textPosition(cursor.selectionEnd())};
}

void TextArea::selectRange(qsizetype from, qsizetype to) {
  // The anchor and the caret each on the side of a soft break that faces
  // the other; a caret alone after it, at the start of a shown line.
  using Side = Document::Side;
  const int anchor = m_model->storagePosition(from, from <= to ? Side::After : Side::Before);
  const int caret =
      from == to ? anchor : m_model->storagePosition(to, from < to ? Side::Before : Side::After);
  QTextCursor cursor(document());
  cursor.setPosition(anchor);
  cursor.setPosition(caret, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TextArea::collapseSelection() {
  QTextCursor cursor = textCursor();
  cursor.setPosition(cursor.selectionStart());
  setTextCursor(cursor);
  ensureCursorVisible();
}

qsizetype TextArea::caretPosition() const {
  return m_model->textPosition(textCursor().position());
}

qsizetype TextArea::anchorPosition() const {
  return m_model->textPosition(textCursor().anchor());
}

// An edit made by hand, reported by the document once the marks are off the
// text it inserted.
template <typename Change> void TextArea::editByHand(Change change) {
  const QTextCursor before = textCursor();
  m_model->beginHandEdit(before.selectionStart(), before.selectionEnd());
  change();
  m_model->endHandEdit(textCursor().position());
}

bool TextArea::wordWrap() const {
  return lineWrapMode() != NoWrap;
}

void TextArea::setWordWrap(bool on) {
  setLineWrapMode(on ? WidgetWidth : NoWrap);
  setTextCursor(QTextCursor(document()));
  m_model->dropUndo();
  ensureCursorVisible();
}

// The area paints its selection in the inactive colours while it has no
// focus; by default those are the colours of unselected text, so that the
// selection stays but is shown only while the area has the focus.
void TextArea::setSelectionAlwaysShown(bool shown) {
  m_selectionAlwaysShown = shown;
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, shown ? QPalette::Highlight : QPalette::Base));
  colours.setColor(
      QPalette::Inactive, QPalette::HighlightedText,
      colours.color(QPalette::Active, shown ? QPalette::HighlightedText : QPalette::Text));
  setPalette(colours);
}

void TextArea::setBlockInk(const BlockInk* ink, QObject* owner) {
  m_ink = ink;
  m_inkOwner = owner;
  viewport()->update();
}

// The blocks shown, as QPlainTextEdit paints them, each with its ink. The
// area draws no placeholder text, hides no block and keeps its background
// to the text's end (setBackgroundVisible(false)).
void TextArea::paintEvent(QPaintEvent* event) {
  const BlockInk* inks = blockInk();
  if (!inks) {
    QPlainTextEdit::paintEvent(event);
    return;
  }
  QPainter painter(viewport());
  // The pen a painter on the viewport starts with is the text's colour.
  const QColor textColour = painter.pen().color();
  QPointF offset = contentOffset();
  // Brushes start where the text does, as in QPlainTextEdit's own paint.
  painter.setBrushOrigin(offset);
  const qreal widest = std::max<qreal>(viewport()->width(), document()->size().width());
  QRect clip = event->rect();
  clip.setRight(std::min(clip.right(), int(offset.x() + widest - document()->documentMargin())));
  painter.setClipRect(clip);

  const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
  // A selection without the focus is painted in the colours of unselected
  // text unless it is always shown: with ink, there it is not painted.
  const bool selectionShown = m_selectionAlwaysShown || hasFocus();
  const bool caretShown = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
  Q_ASSERT(!overwriteMode() && !backgroundVisible());
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QPointF at = offset;
    offset.ry() += blockBoundingRect(block).height();
    if (at.y() > clip.bottom())
      break;
    if (offset.y() < clip.top() || !block.isVisible())
      continue;
    const int start = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
      const int from = selection.cursor.selectionStart() - start;
      const int to = selection.cursor.selectionEnd() - start;
      if (!selectionShown || from >= length || to <= 0 || to <= from)
        continue;
      selections.append({from, to - from, selection.format});
    }
    QTextLayout* layout = block.layout();
    static const InkRuns noInk;
    const InkRuns* ink = inks->inkOf(block);
    drawInked(&painter, *layout, block.text(), at, selections, clip, ink ? *ink : noInk,
              textColour);
    // The caret: at its place, or in the composing text where the input
    // method puts it (a position below -1 counts from the composing start).
    const int caret = context.cursorPosition;
    const bool composing = caret < -1 && !layout->preeditAreaText().isEmpty();
    if (caretShown && ((caret >= start && caret < start + length) || composing)) {
      const int place = composing ? layout->preeditAreaPosition() - (caret + 2) : caret - start;
      layout->drawCursor(&painter, at, place, cursorWidth());
    }
  }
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

namespace {

bool deletesBackward(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Backspace &&
          !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) ||
         event->matches(QKeySequence::DeleteStartOfWord);
}

bool deletesForward(const QKeyEvent* event) {
  return event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord);
}

bool deletesNextToCaret(const QKeyEvent* event) {
  return deletesBackward(event) || deletesForward(event);
}

} // namespace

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
  // The store keeps a character deleted with nothing selected as an undo
  // step apart from any edit made after it, and the document makes a line
  // that gets short enough whole by such an edit: a deletion that may do
  // that is made a step that edit can join.
  const bool joinable = !textCursor().hasSelection() && deletesNextToCaret(event) &&
                        m_model->deletionMayJoinLine(before);
  editByHand([&] {
    QTextCursor step(document());
    if (joinable)
      step.beginEditBlock();
    QPlainTextEdit::keyPressEvent(event);
    if (joinable)
      step.endEditBlock();
  });
  // A step left or right that crossed only a soft break, which the text does
  // not have, goes on by one more.
  const int after = textCursor().position();
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      document()->revision() == revision && after != before &&
      m_model->textPosition(after) == m_model->textPosition(before))
    QPlainTextEdit::keyPressEvent(event);
}

// A key that deletes next to the caret, with nothing selected, deletes the
// character on the far side of the soft breaks there, not just a soft break.
void TextArea::stepOverSoftBreaks(const QKeyEvent* event) {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection() || !m_model->hasSoftBreaks())
    return;
  int position = cursor.position();
  if (deletesBackward(event)) {
    while (position > 0 && m_model->isSoftBreak(position - 1))
      --position;
  } else if (deletesForward(event)) {
    while (m_model->isSoftBreak(position))
      ++position;
  }
  if (position == cursor.position())
    return;
  cursor.setPosition(position);
  setTextCursor(cursor);
}

void TextArea::inputMethodEvent(QInputMethodEvent* event) {
  // Text being composed changes no character: the store reports its whole
  // block as changed, which must not take the marks off it.
  if (event->commitString().isEmpty() && event->replacementLength() == 0) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  editByHand([&] { QPlainTextEdit::inputMethodEvent(event); });
}

// The widget takes a press soon after a double click, near it, for a
// triple click and selects the block there with the break after it. The
// lines of a block joined by line separators and the pieces of a long line
// are no blocks a user knows of: the selection is made the clicked line of
// the text, its line break included as the widget includes the block's (Qt
// 6.4). A drag with the button still down goes on by whole lines, as the
// widget's own goes on by blocks.
void TextArea::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) {
    m_doubleClicked.start();
    m_doubleClickPoint = event->position().toPoint();
  }
}

void TextArea::mousePressEvent(QMouseEvent* event) {
  const bool triple = event->button() == Qt::LeftButton && m_doubleClicked.isValid() &&
                      m_doubleClicked.elapsed() < QApplication::doubleClickInterval() &&
                      (event->position().toPoint() - m_doubleClickPoint).manhattanLength() <
                          QApplication::startDragDistance();
  m_doubleClicked.invalidate();
  m_lineAnchor = -1;
  // Where the press is, before the widget's selection scrolls the view.
  const int at = triple ? cursorForPosition(event->position().toPoint()).position() : -1;
  QPlainTextEdit::mousePressEvent(event);
  // Only where the widget itself took the press for a triple click: it has
  // selected a block then.
  if (!triple || !textCursor().hasSelection())
    return;
  m_lineAnchor = at;
  selectLines(m_lineAnchor, m_lineAnchor);
}

void TextArea::mouseMoveEvent(QMouseEvent* event) {
  // The widget's own move goes first even for a drag by lines: past the
  // edge of the view it scrolls on a timer of its own, which sends the
  // moves that follow here (Qt 6.4). Its selection by blocks is then made
  // whole lines.
  QPlainTextEdit::mouseMoveEvent(event);
  if (m_lineAnchor < 0 || !(event->buttons() & Qt::LeftButton))
    return;
  selectLines(m_lineAnchor, cursorForPosition(event->position().toPoint()).position());
}

void TextArea::mouseReleaseEvent(QMouseEvent* event) {
  m_lineAnchor = -1;
  QPlainTextEdit::mouseReleaseEvent(event);
}

// Selects from the line at storage position `anchorAt` to the one at
// `caretAt`, both whole, the caret at the far end: after the line break of
// the last line going down, at the start of the first going up.
void TextArea::selectLines(int anchorAt, int caretAt) {
  const auto lineOf = [this](int at) {
    auto [from, to] = m_model->lineAround(m_model->textPosition(at));
    return std::make_pair(from, to < m_model->length() ? to + 1 : to);
  };
  const auto anchorLine = lineOf(anchorAt);
  const auto caretLine = caretAt == anchorAt ? anchorLine : lineOf(caretAt);
  if (caretLine.first < anchorLine.first)
    selectRange(anchorLine.second, caretLine.first);
  else
    selectRange(anchorLine.first, caretLine.second);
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
  m_model->replace(cursor, ours ? ours->markedText() : MarkedText{source->text(), {}},
                   Document::History::Undoable);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TextArea::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  Q_EMIT focusGained();
}

} // namespace qm

#include "textarea.moc"
