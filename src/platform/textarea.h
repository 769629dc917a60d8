#pragma once

#include "format/codemarks.h"
#include "platform/blockink.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>

class QMenu;

namespace qm {

class Document;

// A multi-line plain-text area: a view of a Document (document/document.h),
// which holds the text, its code marks and its changes. The view adds what
// a person works with: keys, the caret, the selection, an input method, the
// clipboard, a context menu, word wrap and the font. Positions here are
// text positions, as the document's.
//
// Copies made inside the program (the clipboard's cut, copy and paste, and
// the marked operations below) carry their marks; text typed, composed or
// pasted from another program takes none.
//
// The caret steps and deletes over the document's soft breaks (the pieces a
// very long line is stored in) as if they were not there. A triple click
// selects the clicked line of the text, whatever the blocks it is stored in.
class TextArea : public QPlainTextEdit {
  Q_OBJECT
  // The text as Document::text(), for code that knows the area only as a
  // QObject (a test's probe inside the program): the store's own text holds
  // line breaks in more than one form.
  Q_PROPERTY(QString text READ modelText)
public:
  explicit TextArea(QWidget* parent = nullptr);
  ~TextArea() override;

  // The document shown. Its store is the QTextDocument of document().
  Document* model() const { return m_model; }

  // The selected text; empty when nothing is selected.
  QString selectedText() const;
  // The same with its marks, indices counted from the selection's start.
  MarkedText markedSelection() const;
  // Puts `text` in place of the selection (or at the caret), leaves the caret
  // after it with nothing selected and marks the document modified. The
  // change cannot be undone: it also drops what could be undone before it.
  // An empty text with nothing selected changes nothing at all. The text
  // takes no mark from its neighbours; the marked overload puts on its own.
  void replaceSelection(const QString& text);
  void replaceSelection(const MarkedText& text);
  // Empties the whole text, like replaceSelection over everything.
  void clearText();

  // Ranges in text positions: the selection, and selecting.
  struct Range {
    qsizetype from = 0;
    qsizetype to = 0;
  };
  // The selection's start and end.
  Range selectedRange() const;
  // Selects [from, to), the caret at `to`, and scrolls it into view.
  void selectRange(qsizetype from, qsizetype to);
  // Puts the caret at `position`, nothing selected, and scrolls so that its
  // row is the first one shown (as far as the text below it allows).
  void showAtTop(qsizetype position);
  // Keeps the selection's start as the caret, nothing selected, and scrolls
  // it into view.
  void collapseSelection();
  // The caret and the other end of the selection (the same when nothing is
  // selected).
  qsizetype caretPosition() const;
  qsizetype anchorPosition() const;

  bool wordWrap() const;
  // Switching rebuilds the layout: text, modified flag, font and focus stay;
  // the caret goes to the start with nothing selected and the undo step is
  // lost.
  void setWordWrap(bool on);

  // Shows the selection even while the area has no focus (while a search
  // dialog has it, say), or hides it then again.
  void setSelectionAlwaysShown(bool shown);

  // Shows `menu` on a context-menu request instead of the standard menu: at
  // the pointer for the mouse, at the area's top-left corner for the keyboard.
  void setContextMenu(QMenu* menu);

  // Where the text's ink comes from (platform/blockink.h): while `owner`
  // lives, the text is painted in it rather than in its layout's colours.
  void setBlockInk(const BlockInk* ink, QObject* owner);
  const BlockInk* blockInk() const { return m_inkOwner ? m_ink : nullptr; }

  // Which blocks are shown, for what paints over the text (the markup's
  // styles): the first one, and where a block lies, in viewport coordinates
  // once moved by contentOffset().
  using QPlainTextEdit::blockBoundingGeometry;
  using QPlainTextEdit::contentOffset;
  using QPlainTextEdit::firstVisibleBlock;

Q_SIGNALS:
  void focusGained();

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  QString modelText() const;
  void showStore(QTextDocument* store);
  void stepOverSoftBreaks(const QKeyEvent* event);
  void selectLines(int anchorAt, int caretAt);
  template <typename Change> void editByHand(Change change);

  Document* m_model;
  QMenu* m_contextMenu = nullptr;
  const BlockInk* m_ink = nullptr;
  QPointer<QObject> m_inkOwner;
  // A double click and where it was: a press soon after, near it, is a
  // triple click.
  QElapsedTimer m_doubleClicked;
  QPoint m_doubleClickPoint;
  // The storage position of the triple click while the button stays down:
  // dragging extends the selection by whole lines from that line.
  int m_lineAnchor = -1;
  bool m_selectionAlwaysShown = false;
};

} // namespace qm
