// The text area's byte-counted positions and lengths, and its undo and
// modified-flag rules.

#include "format/cp932.h"
#include "platform/textarea.h"
#include "support/bytes.h"

#include <functional>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

void select(qm::TextArea& area, int from, int to) {
  QTextCursor cursor = area.textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  area.setTextCursor(cursor);
}

} // namespace

class TextAreaTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void byteLengths_data();
  void byteLengths();
  void setSelectionLength_data();
  void setSelectionLength();
  void lengthsFollowEveryKindOfEdit();
  void lengthsAfterLoading_data();
  void lengthsAfterLoading();
  void replacementIsNotUndoable();
  void undoKeepsTheModifiedFlag();
  void loadTextResets();
  void stoppedLoadLeavesEverything_data();
  void stoppedLoadLeavesEverything();
  void loadedMarksChangeNoCount();
  void handEditsTakeNoMark_data();
  void handEditsTakeNoMark();
  void undoAndRedoKeepMarks();
  void clipboardCarriesMarksOnlyFromThisProgram();
  void replacementsTakeOnlyTheirOwnMarks();
  void holdsComparesMarks();
  void editedFollowsEveryChange_data();
  void editedFollowsEveryChange();
  void editedComesWhenTypedTextHasNoMark();
  void editedOnlyWhenTheTextChanges_data();
  void editedOnlyWhenTheTextChanges();
  void loadedGivesTheTextAsHeld_data();
  void loadedGivesTheTextAsHeld();
  void longLineAsOneLine_data();
  void longLineAsOneLine();
};

void TextAreaTest::byteLengths_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<qint64>("start");
  QTest::addColumn<qint64>("length");
  QTest::addColumn<qint64>("total");
  QTest::newRow("empty") << "" << 0 << 0 << 0LL << 0LL << 0LL;
  QTest::newRow("ascii") << "abc" << 1 << 3 << 1LL << 2LL << 3LL;
  QTest::newRow("double-byte and a line break") << "日本\nab" << 1 << 4 << 2LL << 5LL << 8LL;
  QTest::newRow("everything") << "日本\nab" << 0 << 5 << 0LL << 8LL << 8LL;
  QTest::newRow("half-width katakana count one") << "ｱｲ漢" << 0 << 3 << 0LL << 4LL << 4LL;
  QTest::newRow("most of a long text")
      << QString("x\n").repeated(50) + "日" << 1 << 101 << 1LL << 151LL << 152LL;
}

void TextAreaTest::byteLengths() {
  QFETCH(QString, text);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(qint64, start);
  QFETCH(qint64, length);
  QFETCH(qint64, total);
  qm::TextArea area;
  area.loadText(text);
  select(area, from, to);
  QCOMPARE(area.selectionStart(), start);
  QCOMPARE(area.selectionLength(), length);
  QCOMPARE(area.textLength(), total);
  QCOMPARE(area.selectedText(), text.mid(from, to - from));
}

void TextAreaTest::setSelectionLength_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("from");
  QTest::addColumn<qint64>("bytes");
  QTest::addColumn<QString>("selected");
  QTest::newRow("zero leaves the caret at the start") << "abc" << 1 << 0LL << "";
  QTest::newRow("over a double-byte character") << "a日本" << 0 << 3LL << "a日";
  QTest::newRow("over a line break") << "a\nb" << 0 << 4LL << "a\nb";
  QTest::newRow("past the end stops at the end") << "ab" << 1 << 99LL << "b";
}

void TextAreaTest::setSelectionLength() {
  QFETCH(QString, text);
  QFETCH(int, from);
  QFETCH(qint64, bytes);
  QFETCH(QString, selected);
  qm::TextArea area;
  area.loadText(text);
  select(area, from, text.size()); // the start is kept, the end moves
  area.setSelectionLength(bytes);
  QCOMPARE(area.textCursor().selectionStart(), from);
  QCOMPARE(area.selectedText(), selected);
}

// The counts are kept up to date block by block; check them against a full
// count after random insertions, deletions across lines, undo and redo.
void TextAreaTest::lengthsFollowEveryKindOfEdit() {
  qm::TextArea area;
  QRandomGenerator random(932);
  const QStringList pieces = {"a", "日本語", "\n", "ｶﾅ", "x\ny", "\n\n", "漢字\n"};
  for (int step = 0; step < 400; ++step) {
    QTextCursor cursor(area.document());
    const int size = area.document()->characterCount() - 1;
    const int a = random.bounded(size + 1);
    const int b = random.bounded(size + 1);
    switch (random.bounded(5)) {
    case 0:
    case 1:
      cursor.setPosition(a);
      cursor.insertText(pieces.at(random.bounded(pieces.size())));
      break;
    case 2:
      cursor.setPosition(a);
      cursor.setPosition(b, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      break;
    case 3:
      area.undo();
      break;
    case 4:
      area.setTextCursor(cursor);
      select(area, qMin(a, b), qMax(a, b));
      area.replaceSelection(pieces.at(random.bounded(pieces.size())));
      break;
    }
    const QString text = area.text();
    QCOMPARE(area.textLength(), bytesOf(text));
    const int from = random.bounded(text.size() + 1);
    const int to = from + random.bounded(text.size() - from + 1);
    select(area, from, to);
    QCOMPARE(area.selectionLength(), bytesOf(text.mid(from, to - from)));
  }
}

// Loading counts the bytes of the loaded string block by block, lines
// joined into blocks or not; the text before holds as many lines, so that
// only the counts tell the two apart.
void TextAreaTest::lengthsAfterLoading_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("lines") << QString("日本語\nab\n\nｶﾅ漢字");
  QTest::newRow("CR LF is one break") << QString("日本\r\nx\r\n");
  QTest::newRow("lone CR") << QString("日\r本\rx");
  QTest::newRow("paragraph separator") << QString::fromUtf16(u"日本\u2029語");
  QTest::newRow("frame marks") << QString::fromUtf16(u"a\uFDD0日\uFDD1b");
  QTest::newRow("line separator stays in its line") << QString::fromUtf16(u"日\u2028本");
  QTest::newRow("CR at the very end") << QString("語\r");
  QTest::newRow("many lines, several blocks") << QString("日本語\nab\r\n\nｶﾅ\r").repeated(500);
  QTest::newRow("empty") << QString();
}

void TextAreaTest::lengthsAfterLoading() {
  QFETCH(QString, text);
  qm::TextArea area;
  QTextDocument shape;
  shape.setPlainText(text);
  area.loadText(QString("x\n").repeated(shape.blockCount() - 1));
  area.loadText(text);
  const QString loaded = area.text();
  QCOMPARE(area.textLength(), bytesOf(loaded));
  for (int from = 0; from <= loaded.size(); ++from) {
    select(area, from, loaded.size());
    QCOMPARE(area.selectionLength(), bytesOf(loaded.mid(from)));
  }
  // Edits after loading go on from the loaded counts.
  QTextCursor cursor(area.document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText("日\n");
  QCOMPARE(area.textLength(), bytesOf(area.text()));
}

void TextAreaTest::replacementIsNotUndoable() {
  qm::TextArea area;
  QTest::keyClicks(&area, "typed");
  area.replaceSelection("[[x]]");
  QCOMPARE(area.text(), QString("typed[[x]]"));
  QVERIFY(!area.document()->isUndoAvailable());
  area.undo();
  QCOMPARE(area.text(), QString("typed[[x]]"));
  QCOMPARE(area.textCursor().position(), 10);
}

// Only loading clears the flag; undoing back to the loaded text does not.
void TextAreaTest::undoKeepsTheModifiedFlag() {
  qm::TextArea area;
  area.loadText("base");
  QTest::keyClicks(&area, "x");
  QVERIFY(area.isModified());
  area.undo();
  QCOMPARE(area.text(), QString("base"));
  QVERIFY(area.isModified());
}

void TextAreaTest::loadTextResets() {
  qm::TextArea area;
  QTest::keyClicks(&area, "typed");
  area.loadText("one\ntwo");
  QCOMPARE(area.text(), QString("one\ntwo"));
  QCOMPARE(area.textCursor().position(), 0);
  QVERIFY(!area.isModified());
  QVERIFY(!area.document()->isUndoAvailable());
}

// A load stopped at any point leaves the area as it was before: the same
// document with its text, caret and selection, scrolling, undo step and
// modified flag. Done to the end it reports every character.
void TextAreaTest::stoppedLoadLeavesEverything_data() {
  // The report that says stop, out of every report a whole load gives: 1
  // for the first, 2 for one in the middle, 3 for the last; 0 for none.
  QTest::addColumn<int>("stop");
  QTest::newRow("stopped at the first piece") << 1;
  QTest::newRow("stopped at a middle piece") << 2;
  QTest::newRow("stopped at the last piece") << 3;
  QTest::newRow("left to finish") << 0;
}

void TextAreaTest::stoppedLoadLeavesEverything() {
  QFETCH(int, stop);
  const QString text = QString("日本語\nab").repeated(200000);
  int reports = 0;
  qm::TextArea().loadText(text, [&](qint64, qint64) { return ++reports > 0; });
  QVERIFY(reports >= 3);
  const int stopAt = stop == 0 ? 0 : stop == 1 ? 1 : stop == 2 ? reports / 2 : reports;

  qm::TextArea area;
  area.resize(300, 200);
  area.show();
  QVERIFY(QTest::qWaitForWindowExposed(&area));
  const QString before = QString("行\n").repeated(300);
  area.loadText(before);
  select(area, 400, 410);
  QTest::keyClicks(&area, "typed");
  area.verticalScrollBar()->setValue(100);
  const QTextDocument* document = area.document();
  const QTextCursor cursor = area.textCursor();
  const int scrolled = area.verticalScrollBar()->value();

  QList<qint64> done;
  const bool loaded = area.loadText(text, [&](qint64 n, qint64 total) {
    if (total != text.size())
      return false;
    done.append(n);
    return done.size() != stopAt;
  });

  QCOMPARE(loaded, stopAt == 0);
  if (loaded) {
    QCOMPARE(done.size(), reports);
    QCOMPARE(done.last(), text.size());
    QCOMPARE(area.text(), text);
    QCOMPARE(area.textLength(), bytesOf(text));
    QCOMPARE(area.textCursor().position(), 0);
    QVERIFY(!area.isModified());
    QVERIFY(!area.document()->isUndoAvailable());
    return;
  }
  QCOMPARE(done.size(), stopAt);
  QCOMPARE(area.document(), document);
  const QString typed = before.left(400) + "typed" + before.mid(410);
  QCOMPARE(area.text(), typed);
  QCOMPARE(area.textLength(), bytesOf(typed));
  QCOMPARE(area.textCursor().anchor(), cursor.anchor());
  QCOMPARE(area.textCursor().position(), cursor.position());
  QCOMPARE(area.verticalScrollBar()->value(), scrolled);
  QVERIFY(area.isModified());
  QVERIFY(area.document()->isUndoAvailable());
}

namespace {

using Qt::StringLiterals::operator""_s;

// "a≒b纊" and a line "ⅰ" then a raw byte, as read from a file: ≒, 纊 and ⅰ
// from their other codes.
qm::MarkedText marked() {
  return {u"a≒b纊\nⅰ"_s + esc(0x80),
          qm::CodeMarks{{1, 0x8790}, {3, 0xED40}, {5, 0xEEEF}, {6, 0x80}}};
}
const QString kMarks = u"1=8790 3=ED40 5=EEEF 6=80"_s;

void commit(QWidget* area, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(area, &event);
}

void place(qm::TextArea& area, int position) {
  QTextCursor cursor = area.textCursor();
  cursor.setPosition(position);
  area.setTextCursor(cursor);
}

} // namespace

void TextAreaTest::loadedMarksChangeNoCount() {
  qm::TextArea area;
  area.loadText(marked());
  QCOMPARE(marksOf(area.markedText().marks), kMarks);
  QCOMPARE(area.markedText().text, marked().text);
  QCOMPARE(area.textLength(), bytesOf(marked().text));
  QVERIFY(!area.isModified());
  QVERIFY(!area.document()->isUndoAvailable());
  QCOMPARE(marksOf(area.markedRange(3, 7).marks), u"0=ED40 2=EEEF 3=80"_s);
  // Raw bytes side by side keep a byte each.
  area.loadText(qm::MarkedText{esc(0x80) + esc(0x81) + esc(0x0A) + u"≒"_s,
                               {{0, 0x80}, {1, 0x81}, {2, 0x0A}, {3, 0x8790}}});
  QCOMPARE(marksOf(area.markedText().marks), u"0=80 1=81 2=0A 3=8790"_s);
  // Another load without marks leaves none behind, whatever stood at the
  // caret.
  place(area, 4);
  area.loadText(u"a≒b纊"_s);
  QCOMPARE(marksOf(area.markedText().marks), QString());
  area.loadText(marked());
  select(area, 4, 3);
  area.clearText();
  commit(&area, u"纊"_s);
  QCOMPARE(marksOf(area.markedText().marks), QString());
}

// Typing and composing next to a marked character, at either side of it,
// after a line break or over it: what is typed is never marked.
void TextAreaTest::handEditsTakeNoMark_data() {
  QTest::addColumn<int>("caret");
  QTest::addColumn<int>("anchor");
  QTest::addColumn<QString>("keys");     // typed by keys
  QTest::addColumn<QString>("composed"); // then committed by the input method
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("marks");

  QTest::newRow("composed right after a marked twin")
      << 4 << 4 << QString() << u"纊"_s << u"a≒b纊纊\nⅰ"_s + esc(0x80)
      << u"1=8790 3=ED40 6=EEEF 7=80"_s;
  QTest::newRow("typed right after a marked character")
      << 2 << 2 << u"xy"_s << QString() << u"a≒xyb纊\nⅰ"_s + esc(0x80)
      << u"1=8790 5=ED40 7=EEEF 8=80"_s;
  QTest::newRow("typed at a line's start before a marked character")
      << 5 << 5 << u"x"_s << QString() << u"a≒b纊\nxⅰ"_s + esc(0x80)
      << u"1=8790 3=ED40 6=EEEF 7=80"_s;
  QTest::newRow("an escape composed after a marked escape")
      << 7 << 7 << QString() << esc(0x80) << u"a≒b纊\nⅰ"_s + esc(0x80) + esc(0x80) << kMarks;
  QTest::newRow("line break and typing after a marked character")
      << 4 << 4 << u"\nz"_s << QString() << u"a≒b纊\nz\nⅰ"_s + esc(0x80)
      << u"1=8790 3=ED40 7=EEEF 8=80"_s;
  QTest::newRow("composed over a selected marked character")
      << 3 << 4 << QString() << u"纊"_s << u"a≒b纊\nⅰ"_s + esc(0x80) << u"1=8790 5=EEEF 6=80"_s;
}

void TextAreaTest::handEditsTakeNoMark() {
  QFETCH(int, caret);
  QFETCH(int, anchor);
  QFETCH(QString, keys);
  QFETCH(QString, composed);
  QFETCH(QString, text);
  QFETCH(QString, marks);
  qm::TextArea area;
  area.show();
  QVERIFY(QTest::qWaitForWindowExposed(&area));
  area.loadText(marked());
  select(area, anchor, caret);

  for (QChar c : keys) {
    if (c == u'\n')
      QTest::keyClick(&area, Qt::Key_Return);
    else
      QTest::keyClicks(&area, QString(c));
  }
  if (!composed.isEmpty())
    commit(&area, composed);

  const qm::MarkedText now = area.markedText();
  QCOMPARE(now.text, text);
  QCOMPARE(marksOf(now.marks), marks);
  QCOMPARE(area.textLength(), bytesOf(text));
}

void TextAreaTest::undoAndRedoKeepMarks() {
  qm::TextArea area;
  area.loadText(marked());
  // Delete the marked 纊, then take it back.
  select(area, 3, 4);
  QTest::keyClick(&area, Qt::Key_Delete);
  QCOMPARE(marksOf(area.markedText().marks), u"1=8790 4=EEEF 5=80"_s);
  area.undo();
  QCOMPARE(marksOf(area.markedText().marks), kMarks);
  // Typing after it, undone and redone: the typed one stays unmarked.
  place(area, 4);
  commit(&area, u"纊"_s);
  area.undo();
  QCOMPARE(area.markedText().text, marked().text);
  QCOMPARE(marksOf(area.markedText().marks), kMarks);
  area.redo();
  QCOMPARE(area.markedText().text, u"a≒b纊纊\nⅰ"_s + esc(0x80));
  QCOMPARE(marksOf(area.markedText().marks), u"1=8790 3=ED40 6=EEEF 7=80"_s);
  QCOMPARE(area.textLength(), bytesOf(area.text()));
}

void TextAreaTest::clipboardCarriesMarksOnlyFromThisProgram() {
  qm::TextArea area;
  qm::TextArea other;
  area.loadText(marked());
  // Cut inside the program, pasted into another area and back.
  select(area, 1, 6);
  area.cut();
  QCOMPARE(area.text(), u"a"_s + esc(0x80));
  QCOMPARE(QGuiApplication::clipboard()->text(), u"≒b纊\nⅰ"_s);
  other.paste();
  QCOMPARE(marksOf(other.markedText().marks), u"0=8790 2=ED40 4=EEEF"_s);
  place(area, 1);
  area.paste();
  QCOMPARE(area.markedText().text, marked().text);
  QCOMPARE(marksOf(area.markedText().marks), kMarks);

  // The same text from another program: no marks, next to marked
  // characters too.
  QGuiApplication::clipboard()->setText(u"≒"_s + esc(0x80));
  place(area, 7);
  area.paste();
  QCOMPARE(area.markedText().text, marked().text + u"≒"_s + esc(0x80));
  QCOMPARE(marksOf(area.markedText().marks), kMarks);
  QCOMPARE(area.textLength(), bytesOf(area.text()));
}

void TextAreaTest::replacementsTakeOnlyTheirOwnMarks() {
  qm::TextArea area;
  area.loadText(marked());
  place(area, 2);
  area.replaceSelection(u"≒"_s);
  QCOMPARE(marksOf(area.markedText().marks), u"1=8790 4=ED40 6=EEEF 7=80"_s);
  select(area, 0, 1);
  area.replaceSelection(qm::MarkedText{u"["_s + esc(0x0A) + u"ⅰ"_s, {{1, 0x0A}, {2, 0xEEEF}}});
  QCOMPARE(area.markedText().text, u"["_s + esc(0x0A) + u"ⅰ≒≒b纊\nⅰ"_s + esc(0x80));
  QCOMPARE(marksOf(area.markedText().marks), u"1=0A 2=EEEF 3=8790 6=ED40 8=EEEF 9=80"_s);
  // Marks that do not fit their characters are not put on.
  area.selectAll();
  area.replaceSelection(qm::MarkedText{u"纊a"_s + esc(0x0A), {{0, 0x8790}, {1, 0x61}, {2, 0x0D}}});
  QCOMPARE(marksOf(area.markedText().marks), QString());
  QCOMPARE(area.textLength(), bytesOf(area.text()));
}

void TextAreaTest::holdsComparesMarks() {
  qm::TextArea area;
  area.loadText(marked());
  QVERIFY(area.holds(marked()));
  qm::MarkedText other = marked();
  other.marks.erase(other.marks.begin());
  QVERIFY(!area.holds(other));
  QVERIFY(area.holds(marked().text));
}

namespace {

// A line of `length` characters, marked raw bytes and two-code characters
// among plain ones, the pattern shifting every 300 characters (where the
// text area ends a piece of a long line) so that marks fall on every side
// of the cuts.
qm::MarkedText longMarkedLine(int length) {
  qm::MarkedText line;
  for (int i = 0; i < length; ++i) {
    switch ((i + i / 300) % 4) {
    case 0:
      line.marks.push_back({i, 0x80});
      line.text += esc(0x80);
      break;
    case 1:
      line.marks.push_back({i, 0xED40});
      line.text += u'纊';
      break;
    default:
      line.text += i % 3 ? u'a' : u'日';
    }
  }
  return line;
}

// An input method's event: the text being composed, or the text it commits.
void compose(qm::TextArea& area, const QString& preedit, const QString& commit = QString()) {
  QInputMethodEvent event(preedit, {});
  if (!commit.isEmpty())
    event.setCommitString(commit);
  QApplication::sendEvent(&area, &event);
}

// The characters in [from, to) of `text` with their marks.
qm::MarkedText slice(const qm::MarkedText& text, qsizetype from, qsizetype to) {
  qm::MarkedText part{text.text.mid(from, to - from), {}};
  for (const qm::CodeMark& mark : text.marks) {
    if (mark.index >= from && mark.index < to)
      part.marks.push_back({mark.index - from, mark.code});
  }
  return part;
}

// A copy of the text kept up to date from the signals alone, as a listener
// that never reads the whole text keeps it: only the range reported, marks
// and all.
struct Follower {
  qm::MarkedText text;
  explicit Follower(qm::TextArea& area) : text(area.markedText()) {
    QObject::connect(&area, &qm::TextArea::edited, &area,
                     [this, &area](qsizetype from, qsizetype removed, qsizetype added) {
                       qm::MarkedText next = slice(text, 0, from);
                       next.append(area.markedRange(from, from + added));
                       next.append(slice(text, from + removed, text.text.size()));
                       text = std::move(next);
                     });
    QObject::connect(&area, &qm::TextArea::loaded, &area,
                     [this](const qm::MarkedText& loaded) { text = loaded; });
  }
};

using Action = std::function<void(qm::TextArea&)>;

} // namespace

Q_DECLARE_METATYPE(Action)

// Keys, commands, undo and redo, an input method, clearing, loading anew,
// next to marked characters: a copy kept from the reported changes alone
// stays equal to the text and its marks.
void TextAreaTest::editedFollowsEveryChange_data() {
  QTest::addColumn<bool>("longLine");
  QTest::newRow("short lines") << false;
  // The pieces the area keeps a long line in are no change of the text.
  QTest::newRow("a long line") << true;
}

void TextAreaTest::editedFollowsEveryChange() {
  QFETCH(bool, longLine);
  qm::TextArea area;
  area.show();
  qm::MarkedText start;
  if (longLine)
    start.append(longMarkedLine(3000));
  for (int line = 0; line < 30; ++line)
    start.append(marked());
  area.loadText(start);
  Follower copy(area);
  QRandomGenerator random(12);
  const QStringList pieces = {"a",      "日本語", "\n",    "x\ny",   "\n\n",
                              "漢字\n", "'''",    u"纊"_s, esc(0x80)};
  const QList<Qt::Key> keys = {Qt::Key_A,      Qt::Key_Backspace, Qt::Key_Delete,
                               Qt::Key_Return, Qt::Key_Space,     Qt::Key_Left};
  for (int step = 0; step < 600; ++step) {
    const int size = int(area.text().size());
    const int a = random.bounded(size + 1);
    const int b = random.bounded(size + 1);
    area.selectRange(qMin(a, b), random.bounded(3) == 0 ? qMax(a, b) : qMin(a, b));
    switch (random.bounded(9)) {
    case 0:
    case 1:
      QTest::keyClick(&area, keys.at(random.bounded(keys.size())));
      break;
    case 2:
      if (random.bounded(2))
        area.replaceSelection(pieces.at(random.bounded(pieces.size())));
      else
        area.replaceSelection(marked());
      break;
    case 3:
      if (random.bounded(3))
        area.undo();
      else
        area.redo();
      break;
    case 4:
      compose(area, "にほ");
      compose(area, "にほん");
      compose(area, QString(), random.bounded(2) ? u"日本"_s : u"纊"_s + esc(0x80));
      break;
    case 5: {
      QTextCursor cursor(area.document());
      cursor.setPosition(a);
      cursor.setPosition(b, QTextCursor::KeepAnchor);
      cursor.insertText(pieces.at(random.bounded(pieces.size())));
      break;
    }
    case 6: {
      // Replacements all through the text, as one change.
      std::vector<qm::TextArea::Edit> edits;
      for (int at = random.bounded(4); at < size; at += 1 + random.bounded(12)) {
        const int to = qMin(size, at + random.bounded(3));
        edits.push_back({at, to, pieces.at(random.bounded(pieces.size()))});
        at = to;
      }
      area.applyEdits(edits);
      break;
    }
    case 7:
      // A new document takes the old one's place: what follows is reported
      // from the new one.
      if (random.bounded(30) == 0)
        area.loadText(start);
      else if (random.bounded(20) == 0)
        area.clearText();
      else {
        area.cut();
        area.paste();
        area.paste();
      }
      break;
    default:
      // A key that types an escape, as a keyboard layout may.
      if (random.bounded(2))
        QTest::keyClicks(&area, "xy");
      else
        QTest::sendKeyEvent(QTest::Click, &area, Qt::Key_unknown, esc(0x80), Qt::NoModifier);
    }
    const qm::MarkedText now = area.markedText();
    QCOMPARE(copy.text.text, now.text);
    QCOMPARE(marksOf(copy.text.marks), marksOf(now.marks));
  }
}

// Typed and composed text first takes the format, mark included, of what
// stands before it, and loses the mark in a second step: a listener that
// reads the text when told must find it unmarked already. Text being
// composed takes no mark off its neighbours.
void TextAreaTest::editedComesWhenTypedTextHasNoMark() {
  qm::TextArea area;
  area.show();
  area.loadText(marked());
  Follower copy(area);
  place(area, 7);
  QTest::sendKeyEvent(QTest::Click, &area, Qt::Key_unknown, esc(0x80), Qt::NoModifier);
  QCOMPARE(marksOf(area.markedText().marks), kMarks);
  place(area, 4);
  compose(area, u"せん"_s);
  QCOMPARE(marksOf(area.markedText().marks), kMarks);
  compose(area, QString(), u"纊"_s);
  QCOMPARE(marksOf(area.markedText().marks), u"1=8790 3=ED40 6=EEEF 7=80"_s);
  QCOMPARE(copy.text.text, area.text());
  QCOMPARE(marksOf(copy.text.marks), marksOf(area.markedText().marks));
}

// What changes the layout, the selection or the text being composed, but
// not the text, reports nothing: a listener would otherwise copy a long
// line, or the whole text, for nothing.
void TextAreaTest::editedOnlyWhenTheTextChanges_data() {
  QTest::addColumn<Action>("action");
  QTest::newRow("composing in a long line")
      << Action([](qm::TextArea& area) { compose(area, "にほんご"); });
  QTest::newRow("word wrap switched")
      << Action([](qm::TextArea& area) { area.setWordWrap(!area.wordWrap()); });
  QTest::newRow("another font") << Action([](qm::TextArea& area) {
    QFont font = area.font();
    font.setPixelSize(31);
    area.setFont(font);
  });
  QTest::newRow("selecting") << Action([](qm::TextArea& area) {
    QTest::keyClick(&area, Qt::Key_Right, Qt::ShiftModifier);
    area.selectRange(3, 40);
  });
  QTest::newRow("replacing nothing by nothing")
      << Action([](qm::TextArea& area) { area.replaceSelection(QString()); });
  QTest::newRow("loading") << Action([](qm::TextArea& area) { area.loadText("new"); });
  QTest::newRow("loading in pieces") << Action([](qm::TextArea& area) {
    area.loadText(QString("行\n").repeated(400000), [](qsizetype, qsizetype) { return true; });
  });
}

void TextAreaTest::editedOnlyWhenTheTextChanges() {
  QFETCH(Action, action);
  qm::TextArea area;
  area.show();
  area.loadText(QString("長い行").repeated(20000) + "\nx");
  select(area, 30, 30);
  QSignalSpy edits(&area, &qm::TextArea::edited);
  action(area);
  QCoreApplication::processEvents();
  QCOMPARE(edits.count(), 0);
}

// The document breaks lines at more than "\n", and marks go on only where
// they fit: loaded() gives the text as it reads back.
void TextAreaTest::loadedGivesTheTextAsHeld_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("marks");
  QTest::newRow("plain lines") << u"日本\nab"_s << QString();
  QTest::newRow("marked") << marked().text << kMarks;
  QTest::newRow("CR LF") << u"日本\r\nab"_s << QString();
  QTest::newRow("paragraph separator") << u"日本\u2029ab"_s << QString();
  QTest::newRow("line separator") << u"日本\u2028ab"_s << QString();
  QTest::newRow("frame mark") << u"a\uFDD0b"_s << QString();
  QTest::newRow("a mark that does not fit") << u"a纊"_s << u"0=ED40 1=ED40"_s;
}

void TextAreaTest::loadedGivesTheTextAsHeld() {
  QFETCH(QString, text);
  QFETCH(QString, marks);
  qm::TextArea area;
  QSignalSpy loads(&area, &qm::TextArea::loaded);
  area.loadText(qm::MarkedText{text, marksFrom(marks)});
  QCOMPARE(loads.count(), 1);
  const auto given = loads.at(0).at(0).value<qm::MarkedText>();
  QCOMPARE(given.text, area.text());
  QCOMPARE(marksOf(given.marks), marksOf(area.markedText().marks));
}

// The text area's own functions, in text positions, on a line it keeps in
// pieces, against the same operations on the string: ranges, selections,
// byte counts and edits across the cuts, one undo taking the edits back.
void TextAreaTest::longLineAsOneLine_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<QString>("replacement");

  for (int at : {299, 300, 301, 600, 1200, 2700}) {
    QTest::addRow("empty at %d", at) << at << at << QString();
    QTest::addRow("one character at %d", at) << at << at + 1 << u"x"_s;
    QTest::addRow("across %d", at) << at - 2 << at + 2 << u"xy\nz"_s;
  }
  QTest::addRow("a piece exactly") << 300 << 600 << QString();
  QTest::addRow("made much longer") << 100 << 900 << QString(2500, u'y');
}

void TextAreaTest::longLineAsOneLine() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, replacement);
  const qm::MarkedText line = longMarkedLine(3000);
  qm::TextArea area;
  area.loadText(line);
  QVERIFY(area.holds(line));
  QCOMPARE(area.textLength(), bytesOf(line.text));

  const auto same = [](const qm::MarkedText& a, const qm::MarkedText& b) {
    return a.text == b.text && marksOf(a.marks) == marksOf(b.marks);
  };
  const qm::MarkedText range = slice(line, from, to);
  QVERIFY(same(area.markedRange(from, to), range));
  area.selectRange(from, to);
  QCOMPARE(area.selectedRange().from, qsizetype(from));
  QCOMPARE(area.selectedRange().to, qsizetype(to));
  QVERIFY(same(area.markedSelection(), range));
  QCOMPARE(area.selectionStart(), bytesOf(line.text.left(from)));
  QCOMPARE(area.selectionLength(), bytesOf(range.text));
  area.selectRange(to, from);
  QVERIFY(same(area.markedSelection(), range));

  // The range replaced, and a character on either side far from it.
  area.applyEdits({{0, 1, u"<"_s}, {from, to, replacement}, {2999, 3000, u">"_s}});
  qm::MarkedText expected{u"<"_s, {}};
  expected.append(slice(line, 1, from));
  expected.append(qm::MarkedText{replacement, {}});
  expected.append(slice(line, to, 2999));
  expected.append(qm::MarkedText{u">"_s, {}});
  QVERIFY(same(area.markedText(), expected));
  QCOMPARE(area.textLength(), bytesOf(expected.text));
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(same(area.markedText(), line));
  QCOMPARE(area.textLength(), bytesOf(line.text));
}

QTEST_MAIN(TextAreaTest)
#include "tst_textarea.moc"
