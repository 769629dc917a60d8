#pragma once

#include "format/codemarks.h"
#include "format/progress.h"

#include <optional>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <utility>
#include <vector>

class QMenu;

namespace qm {

class DocumentBytes;
class SoftBreaks;

// A multi-line plain-text area with the operations the editor's commands rely
// on. Positions and lengths count code page 932 bytes: a double-byte
// character counts two, and so does a line break (CR LF on disk). Text goes in
// and out with "\n" line breaks.
//
// Characters may carry code marks (format/codemarks.h), which are indices
// into text(). Inside the area a mark is a property of the character's
// format, so it moves with the character through every edit and comes back
// with it on undo. Text typed, composed or pasted from another program never
// takes a mark over from its neighbours; copies made inside the program (the
// clipboard's cut, copy and paste, and the marked operations below) carry
// theirs. A mark is read and put on only where it fits its character.
//
// A very long line is kept in several blocks of the document, joined by soft
// breaks (platform/softbreaks.h), so that a key typed in it lays out a few
// hundred characters and not the whole line. Nothing outside sees them:
// every position and length here is one of the text, the caret steps and
// deletes over them as if they were not there, and the text read out has
// no line break for them.
class TextArea : public QPlainTextEdit {
  Q_OBJECT
  // The text as text(), for code that knows the area only as a QObject (a
  // test's probe inside the program): the document's own text holds line
  // breaks in more than one form.
  Q_PROPERTY(QString text READ text)
public:
  explicit TextArea(QWidget* parent = nullptr);
  ~TextArea() override;

  // The selected text; empty when nothing is selected.
  QString selectedText() const;
  // The same with its marks, indices counted from the selection's start.
  MarkedText markedSelection() const;
  // Puts `text` in place of the selection (or at the caret), leaves the caret
  // after it with nothing selected and marks the area modified. The change
  // cannot be undone: it also drops what could be undone before it. An empty
  // text with nothing selected changes nothing at all. The text takes no mark
  // from its neighbours; the marked overload puts on its own.
  void replaceSelection(const QString& text);
  void replaceSelection(const MarkedText& text);
  // Empties the whole text, like replaceSelection over everything.
  void clearText();

  qint64 selectionStart() const;
  qint64 selectionLength() const;
  // Keeps the selection start, moves its end `bytes` further on and scrolls
  // the caret into view.
  void setSelectionLength(qint64 bytes);
  qint64 textLength() const;

  // The whole text.
  QString text() const;
  // The whole text with its marks. A text that never had a mark costs no
  // more than text().
  MarkedText markedText() const;
  // The characters in [from, to) of text() with their marks, indices counted
  // from `from`.
  MarkedText markedRange(qsizetype from, qsizetype to) const;
  // Whether the whole text is `text` (and has exactly its marks); a text of
  // another length is told apart without a copy of the whole text.
  bool holds(const QString& text) const;
  bool holds(const MarkedText& text) const;
  // Replaces the whole text, as loading a file does: caret at the start,
  // nothing to undo, not modified. Putting on the marks changes no byte count
  // and takes no pass over the text. Reported by loaded(), not by edited().
  void loadText(const QString& text);
  // The same, a piece at a time: `progress` hears how many characters are
  // in, and stops the load by returning false, which leaves the area just
  // as it was (text, caret, scrolling, undo, modified flag). False when
  // stopped.
  bool loadText(const QString& text, const Progress& progress);
  void loadText(const MarkedText& text);
  bool loadText(const MarkedText& text, const Progress& progress);

  // Ranges in text indices, into text(): the selection, selecting, and
  // replacing pieces of the text.
  struct Range {
    qsizetype from = 0;
    qsizetype to = 0;
  };
  struct Edit {
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
  };
  // The selection's start and end.
  Range selectedRange() const;
  // Selects [from, to), the caret at `to`, and scrolls it into view.
  void selectRange(qsizetype from, qsizetype to);
  // Puts each edit's text in place of its range, as one change that one
  // undo takes back whole; the area counts as modified. The edits are in
  // ascending order and do not overlap. The characters between them are
  // left alone, with whatever they carry; the inserted text takes on
  // nothing from its neighbours. The caret and selection move with the
  // text around them.
  void applyEdits(const std::vector<Edit>& edits);
  // The caret and the other end of the selection (the same when nothing is
  // selected).
  qsizetype caretPosition() const;
  qsizetype anchorPosition() const;

  // Set by every change of the text, cleared only by loadText(); undoing back
  // to the loaded text does not clear it.
  bool isModified() const;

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

Q_SIGNALS:
  void focusGained();
  // The text changed: `removed` characters at `from` gave way to the `added`
  // characters that now stand there, marks and all. Indices into text() as
  // it was before (`from`, `removed`) and as it is now (`from`, `added`);
  // every change of the text but loadText() is reported, typing, commands,
  // undo and input methods alike, and nothing else is (a new layout, an
  // input method's preedit text, marks coming off typed text).
  void edited(qsizetype from, qsizetype removed, qsizetype added);
  // loadText() replaced the whole text by `text`, which is what
  // markedText() now returns.
  void loaded(const qm::MarkedText& text);

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  // The one place where document positions and text positions meet: a text
  // position where soft breaks stand is either the document position before
  // them or the one after them.
  enum class Side { Before, After };
  int documentPosition(qsizetype position, Side side) const;
  qsizetype textPosition(int position) const;
  // The document positions of the text range [from, to), soft breaks at its
  // ends left out.
  std::pair<int, int> documentRange(qsizetype from, qsizetype to) const;
  qsizetype characters() const;
  QString documentText(int from, int to) const;
  void splitLongBlocks(int from, int to);
  void stepOverSoftBreaks(const QKeyEvent* event);

  void dropUndo();
  QTextDocument* emptyDocumentLikeThis();
  void adopt(QTextDocument* document, SoftBreaks* soft, DocumentBytes* bytes);
  void watchDocument();
  void noteChange();
  void reportChange();
  void report(qsizetype from, qsizetype removed, qsizetype added);
  void releaseReports();
  void resetChangeTracking();
  bool readsBackAsLoaded(const MarkedText& text) const;
  void forgetCaretMark();
  CodeMarks marksIn(int from, QStringView text) const;
  void insertMarked(QTextCursor& cursor, const MarkedText& text);
  static void putOnMarks(QTextDocument* document, const SoftBreaks* soft, int start,
                         const MarkedText& text);
  template <typename Change> void editByHand(Change change);
  void unmark(int from, int to, bool breaksToo);

  SoftBreaks* m_soft;
  DocumentBytes* m_bytes;
  QMenu* m_contextMenu = nullptr;

  // What edited() needs. The document also reports changes that leave the
  // text as it was (layout, preedit text, formats), with the same numbers as
  // a replacement of equal length. A change of the text moves the
  // document's cursors: this one, kept at the end, moves with every change
  // but an insertion at the end itself, which the length tells.
  QTextCursor m_endWitness;
  bool m_quiet = false;   // a change reported by hand
  qsizetype m_length = 0; // characters of text()
  bool m_changeNoted = false;
  bool m_textMoved = false;
  int m_changeFrom = 0;
  int m_changeRemoved = 0;
  int m_changeAdded = 0;
  // While an edit made by hand runs, its changes are held back, as one.
  struct HeldChange {
    qsizetype from, removed, added;
  };
  bool m_holding = false;
  std::optional<HeldChange> m_held;
};

} // namespace qm
