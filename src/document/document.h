#pragma once

#include "format/codemarks.h"
#include "format/progress.h"

#include <climits>
#include <memory>
#include <optional>
#include <QObject>
#include <QTextCursor>
#include <utility>
#include <vector>

class QTextDocument;

namespace qm {

class SoftBreaks;

// A text with its code marks and its history of changes, without a view.
// Text goes in and out with "\n" line breaks; every position and length here
// is one of that text, in characters.
//
// Characters may carry code marks (format/codemarks.h), which are indices
// into text(). In the store a mark is a property of the character's format,
// so it moves with the character through every edit and comes back with it
// on undo. Text typed, composed or pasted from another program never takes a
// mark over from its neighbours; copies made inside the program carry
// theirs. A mark is read and put on only where it fits its character.
//
// The text is stored in a QTextDocument, which a view shows and edits
// directly (typing, undo, redo). Lines are joined into blocks, and a very
// long line is cut into several blocks joined by soft breaks (see
// document/loadedblocks.h): storage positions, those of the QTextDocument,
// are then not text positions, and storagePosition() and textPosition() map
// between them. Only a view needs storage positions.
//
// Changes are made in transactions (beginEdit(), endEdit(), nested as deep as
// needed): whatever changes the text inside the outermost one, the store's
// own reports and the model's edits alike, is reported once it ends, by
// edited(). A change of the store outside any transaction (undo, redo, an
// edit through a QTextCursor) is a transaction of its own.
class Document : public QObject {
  Q_OBJECT
public:
  explicit Document(QObject* parent = nullptr);
  ~Document() override;

  // The store, which a view shows. A load puts a new one in its place:
  // storageReplaced() tells when.
  QTextDocument* storage() const { return m_store; }

  // Characters of the text.
  qsizetype length() const;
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

  // Replaces the whole text, as loading a file does: nothing to undo, not
  // modified. Putting on the marks takes no pass over the text. Reported by
  // storageReplaced() and then loaded(), not by edited().
  void loadText(const QString& text);
  void loadText(const MarkedText& text);
  // The same, a piece at a time: `progress` hears how many characters are
  // in, and stops the load by returning false, which leaves the document
  // just as it was (store, text, undo, modified flag). False when stopped.
  bool loadText(const QString& text, const Progress& progress);
  bool loadText(const MarkedText& text, const Progress& progress);

  // Empties the whole text, with nothing left to undo; modified.
  void clear();

  struct Edit {
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
  };
  // Puts each edit's text in place of its range, as one change that one undo
  // takes back whole; the document counts as modified. The edits are in
  // ascending order and do not overlap. The characters between them are left
  // alone, with whatever they carry; the inserted text takes on nothing from
  // its neighbours. Cursors on the store move with the text around them.
  // Reported edit by edit, in the order of the text.
  void applyEdits(const std::vector<Edit>& edits);

  // What undo may take back after a replacement.
  enum class History {
    Undoable, // one step, as any edit
    Dropped,  // nothing: the replacement and all before it are beyond undo
  };
  // Inserts `text` in place of the selection of `cursor` (a cursor on the
  // store), in the format of the characters around it less their mark, puts
  // on the text's own marks and leaves the cursor after it: one edit. The
  // document counts as modified.
  void replace(QTextCursor& cursor, const MarkedText& text, History history);

  // Set by every change of the text, cleared only by loadText(); undoing back
  // to the loaded text does not clear it.
  bool isModified() const;
  // Counts the text as modified (as if it had changed) without a change.
  void setModified();
  // Forgets what could be undone; the modified flag stays.
  void dropUndo();

  // Transactions: the changes made until the outermost endEdit() are
  // reported then, each at most once; changes that touch are reported as
  // one.
  void beginEdit();
  void endEdit();
  // Goes up by one with every transaction that changed the text and with
  // every load: equal revisions, equal text.
  quint64 revision() const { return m_revision; }

  // An edit made by hand in a view (a key, an input method's commit), as a
  // transaction: the view's selection before it, [start, end) in storage
  // positions, and its caret after it. Typed text first takes the format of
  // what stands before it, mark included; ending the edit takes every mark
  // off what it inserted before the change is reported. Should the edit have
  // done anything but replace the selection and leave the caret after it,
  // the marks come off all the store reported as changed (composing reports
  // the whole line), which may cost a file code but never lets typed text
  // pass for a raw byte. Typed into an empty block after a soft break, text
  // takes that break's format: a line break typed there would be soft too,
  // and comes out of it as well.
  void beginHandEdit(int start, int end);
  void endHandEdit(int caret);

  // Storage positions. A text position where soft breaks stand is either the
  // storage position before them or the one after them.
  enum class Side { Before, After };
  int storagePosition(qsizetype position, Side side) const;
  qsizetype textPosition(int position) const;
  // The storage positions of the text range [from, to), soft breaks at its
  // ends left out.
  std::pair<int, int> storageRange(qsizetype from, qsizetype to) const;
  // The line of the text that holds text position `position`: where it
  // starts and where it ends, its line break left out; in text positions.
  std::pair<qsizetype, qsizetype> lineAround(qsizetype position) const;
  // Whether deleting a word or a few characters at storage position
  // `position` may make its line, now in pieces, short enough to be whole.
  bool deletionMayJoinLine(int position) const;
  // Whether the store holds soft breaks, and whether one stands at storage
  // position `position` (a view's caret steps over them).
  bool hasSoftBreaks() const;
  bool isSoftBreak(int position) const;
  // The text of the storage positions [from, to).
  QString storageText(int from, int to) const;
  // The same with its marks, indices counted from `from`.
  MarkedText markedStorageText(int from, int to) const;
  // `format` without a code mark.
  static void unmarkFormat(QTextCharFormat& format);
  // Gives the store the layout settings of `other` (a view's own store):
  // font, margin, text options, cursor width. Loads keep them.
  void takeSettingsOf(const QTextDocument* other);

Q_SIGNALS:
  // The text changed: `removed` characters at `from` gave way to the `added`
  // characters that now stand there, marks and all. Indices into text() as
  // it was before (`from`, `removed`) and as it is now (`from`, `added`);
  // every change of the text but loadText() is reported, typing, commands,
  // undo and input methods alike, and nothing else is (a new layout, an
  // input method's preedit text, marks coming off typed text). Emitted when
  // the transaction ends, the text as it is then.
  void edited(qsizetype from, qsizetype removed, qsizetype added);
  // A load put `store` in place of the old store, which goes once this
  // returns; then loaded() follows.
  void storageReplaced(QTextDocument* store);
  // loadText() replaced the whole text by `text`, which is what
  // markedText() now returns.
  void loaded(const qm::MarkedText& text);

private:
  struct Change {
    qsizetype from = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
  };
  // A change the store reported (contentsChange) and has not yet finished
  // (contentsChanged).
  struct Heard {
    Change change;
    // Whether it moved a cursor; see m_end.
    bool moved = false;
  };
  // The bounds of what the store inserted during a hand edit.
  struct HandEdit {
    int start = 0;
    int replaced = 0;
    int storeLength = 0;
    int from = INT_MAX;
    int to = -1;
  };

  QTextDocument* emptyStoreLikeThis() const;
  void watch();
  void storeChange(int position, int removed, int added);
  void storeChanged();
  void record(const Change& change);
  void restartTracking();
  bool readsBackAsLoaded(const MarkedText& text) const;
  CodeMarks marksIn(int from, QStringView text) const;
  void insertMarked(QTextCursor& cursor, const MarkedText& text);
  static void putOnMarks(QTextDocument* store, const SoftBreaks* soft, int start,
                         const MarkedText& text);
  void splitLongBlocks(int from, int to);
  void joinShortenedLines();
  std::pair<int, int> storageLineAround(int at, int reach) const;
  void unmark(int from, int to, bool breaksToo);

  QTextDocument* m_store = nullptr;
  std::unique_ptr<SoftBreaks> m_soft;

  // What edited() needs. The store also reports changes that leave the text
  // as it was (layout, preedit text, formats), with the same numbers as a
  // replacement of equal length. A change of the text moves the cursors
  // after it and reports them moved before it reports itself finished: this
  // cursor, kept at the end, is after every change but an insertion at the
  // end, which the length tells.
  QTextCursor m_end;
  qsizetype m_length = 0; // characters of text() as last reported
  std::optional<Heard> m_heard;
  // Depth of the open transactions, and the changes they made, one after
  // the other, each in the text that those before it left.
  int m_depth = 0;
  std::vector<Change> m_pending;
  // While above zero the model edits the store itself and records the
  // changes it makes; the store's own reports of them are not taken.
  int m_recordingOwn = 0;
  std::optional<HandEdit> m_hand;
  // Where the store lost characters since the lines were last looked at
  // for a join, in storage positions.
  struct Range {
    int from = INT_MAX;
    int to = -1;
  };
  Range m_shortened;
  int m_blocks = 1; // the store's block count as last seen
  quint64 m_revision = 0;
};

} // namespace qm
