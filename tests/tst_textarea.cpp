// The text area as a person uses it: keys, the input method, the clipboard,
// selections in text positions, and what it reports of their changes. The
// document model alone is tested in tst_document.cpp.

#include "document/document.h"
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
  void selectionAsText_data();
  void selectionAsText();
  void collapseSelectionKeepsItsStart_data();
  void collapseSelectionKeepsItsStart();
  void replacementIsNotUndoable();
  void undoKeepsTheModifiedFlag();
  void loadTextResets();
  void stoppedLoadLeavesEverything_data();
  void stoppedLoadLeavesEverything();
  void loadedMarks();
  void handEditsTakeNoMark_data();
  void handEditsTakeNoMark();
  void undoAndRedoKeepMarks();
  void clipboardCarriesMarksOnlyFromThisProgram();
  void replacementsTakeOnlyTheirOwnMarks();
  void editedFollowsEveryChange_data();
  void editedFollowsEveryChange();
  void editedComesWhenTypedTextHasNoMark();
  void editedOnlyWhenTheTextChanges_data();
  void editedOnlyWhenTheTextChanges();
  void longLineAsOneLine_data();
  void longLineAsOneLine();
};

// The selection read in text positions and as text, whatever the
// characters and line breaks in it.
void TextAreaTest::selectionAsText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::newRow("empty") << "" << 0 << 0;
  QTest::newRow("ascii") << "abc" << 1 << 3;
  QTest::newRow("double-byte and a line break") << "日本\nab" << 1 << 4;
  QTest::newRow("everything") << "日本\nab" << 0 << 5;
  QTest::newRow("half-width katakana") << "ｱｲ漢" << 0 << 3;
  QTest::newRow("most of a long text") << QString("x\n").repeated(50) + "日" << 1 << 101;
}

void TextAreaTest::selectionAsText() {
  QFETCH(QString, text);
  QFETCH(int, from);
  QFETCH(int, to);
  qm::TextArea area;
  area.model()->loadText(text);
  select(area, from, to);
  QCOMPARE(area.selectedRange().from, qsizetype(from));
  QCOMPARE(area.selectedRange().to, qsizetype(to));
  QCOMPARE(area.selectedText(), text.mid(from, to - from));
}

// Collapsing keeps the start of the selection as the caret, on the side of
// a soft break the selection started on.
void TextAreaTest::collapseSelectionKeepsItsStart_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("anchor"); // text positions
  QTest::addColumn<int>("caret");
  QTest::newRow("nothing selected") << "abc" << 1 << 1;
  QTest::newRow("selected forwards") << "a日本" << 0 << 2;
  QTest::newRow("selected backwards") << "a\nb" << 3 << 1;
  QTest::newRow("from a piece's end in a long line") << QString(12000, u'x') << 300 << 900;
  QTest::newRow("back to a piece's start in a long line") << QString(12000, u'x') << 900 << 600;
}

void TextAreaTest::collapseSelectionKeepsItsStart() {
  QFETCH(QString, text);
  QFETCH(int, anchor);
  QFETCH(int, caret);
  qm::TextArea area;
  area.model()->loadText(text);
  area.selectRange(anchor, caret);
  const int start = area.textCursor().selectionStart();
  area.collapseSelection();
  QCOMPARE(area.textCursor().position(), start);
  QVERIFY(!area.textCursor().hasSelection());
  QCOMPARE(area.caretPosition(), qsizetype(qMin(anchor, caret)));
  QCOMPARE(area.model()->text(), text);
}

void TextAreaTest::replacementIsNotUndoable() {
  qm::TextArea area;
  QTest::keyClicks(&area, "typed");
  area.replaceSelection("[[x]]");
  QCOMPARE(area.model()->text(), QString("typed[[x]]"));
  QVERIFY(!area.document()->isUndoAvailable());
  area.undo();
  QCOMPARE(area.model()->text(), QString("typed[[x]]"));
  QCOMPARE(area.textCursor().position(), 10);
}

// Only loading clears the flag; undoing back to the loaded text does not.
void TextAreaTest::undoKeepsTheModifiedFlag() {
  qm::TextArea area;
  area.model()->loadText("base");
  QTest::keyClicks(&area, "x");
  QVERIFY(area.model()->isModified());
  area.undo();
  QCOMPARE(area.model()->text(), QString("base"));
  QVERIFY(area.model()->isModified());
}

void TextAreaTest::loadTextResets() {
  qm::TextArea area;
  QTest::keyClicks(&area, "typed");
  area.model()->loadText("one\ntwo");
  QCOMPARE(area.model()->text(), QString("one\ntwo"));
  QCOMPARE(area.textCursor().position(), 0);
  QVERIFY(!area.model()->isModified());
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
  qm::TextArea().model()->loadText(text, [&](qint64, qint64) { return ++reports > 0; });
  QVERIFY(reports >= 3);
  const int stopAt = stop == 0 ? 0 : stop == 1 ? 1 : stop == 2 ? reports / 2 : reports;

  qm::TextArea area;
  area.resize(300, 200);
  area.show();
  QVERIFY(QTest::qWaitForWindowExposed(&area));
  const QString before = QString("行\n").repeated(300);
  area.model()->loadText(before);
  select(area, 400, 410);
  QTest::keyClicks(&area, "typed");
  area.verticalScrollBar()->setValue(100);
  const QTextDocument* document = area.document();
  const QTextCursor cursor = area.textCursor();
  const int scrolled = area.verticalScrollBar()->value();

  QList<qint64> done;
  const bool loaded = area.model()->loadText(text, [&](qint64 n, qint64 total) {
    if (total != text.size())
      return false;
    done.append(n);
    return done.size() != stopAt;
  });

  QCOMPARE(loaded, stopAt == 0);
  if (loaded) {
    QCOMPARE(done.size(), reports);
    QCOMPARE(done.last(), text.size());
    QCOMPARE(area.model()->text(), text);
    QCOMPARE(area.model()->length(), text.size());
    QCOMPARE(area.textCursor().position(), 0);
    QVERIFY(!area.model()->isModified());
    QVERIFY(!area.document()->isUndoAvailable());
    return;
  }
  QCOMPARE(done.size(), stopAt);
  QCOMPARE(area.document(), document);
  const QString typed = before.left(400) + "typed" + before.mid(410);
  QCOMPARE(area.model()->text(), typed);
  QCOMPARE(area.model()->length(), typed.size());
  QCOMPARE(area.textCursor().anchor(), cursor.anchor());
  QCOMPARE(area.textCursor().position(), cursor.position());
  QCOMPARE(area.verticalScrollBar()->value(), scrolled);
  QVERIFY(area.model()->isModified());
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

void TextAreaTest::loadedMarks() {
  qm::TextArea area;
  area.model()->loadText(marked());
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);
  QCOMPARE(area.model()->markedText().text, marked().text);
  QCOMPARE(area.model()->length(), marked().text.size());
  QVERIFY(!area.model()->isModified());
  QVERIFY(!area.document()->isUndoAvailable());
  QCOMPARE(marksOf(area.model()->markedRange(3, 7).marks), u"0=ED40 2=EEEF 3=80"_s);
  // Raw bytes side by side keep a byte each.
  area.model()->loadText(qm::MarkedText{esc(0x80) + esc(0x81) + esc(0x0A) + u"≒"_s,
                                        {{0, 0x80}, {1, 0x81}, {2, 0x0A}, {3, 0x8790}}});
  QCOMPARE(marksOf(area.model()->markedText().marks), u"0=80 1=81 2=0A 3=8790"_s);
  // Another load without marks leaves none behind, whatever stood at the
  // caret.
  place(area, 4);
  area.model()->loadText(u"a≒b纊"_s);
  QCOMPARE(marksOf(area.model()->markedText().marks), QString());
  area.model()->loadText(marked());
  select(area, 4, 3);
  area.clearText();
  commit(&area, u"纊"_s);
  QCOMPARE(marksOf(area.model()->markedText().marks), QString());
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
  area.model()->loadText(marked());
  select(area, anchor, caret);

  for (QChar c : keys) {
    if (c == u'\n')
      QTest::keyClick(&area, Qt::Key_Return);
    else
      QTest::keyClicks(&area, QString(c));
  }
  if (!composed.isEmpty())
    commit(&area, composed);

  const qm::MarkedText now = area.model()->markedText();
  QCOMPARE(now.text, text);
  QCOMPARE(marksOf(now.marks), marks);
  QCOMPARE(area.model()->length(), text.size());
}

void TextAreaTest::undoAndRedoKeepMarks() {
  qm::TextArea area;
  area.model()->loadText(marked());
  // Delete the marked 纊, then take it back.
  select(area, 3, 4);
  QTest::keyClick(&area, Qt::Key_Delete);
  QCOMPARE(marksOf(area.model()->markedText().marks), u"1=8790 4=EEEF 5=80"_s);
  area.undo();
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);
  // Typing after it, undone and redone: the typed one stays unmarked.
  place(area, 4);
  commit(&area, u"纊"_s);
  area.undo();
  QCOMPARE(area.model()->markedText().text, marked().text);
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);
  area.redo();
  QCOMPARE(area.model()->markedText().text, u"a≒b纊纊\nⅰ"_s + esc(0x80));
  QCOMPARE(marksOf(area.model()->markedText().marks), u"1=8790 3=ED40 6=EEEF 7=80"_s);
  QCOMPARE(area.model()->length(), area.model()->text().size());
}

void TextAreaTest::clipboardCarriesMarksOnlyFromThisProgram() {
  qm::TextArea area;
  qm::TextArea other;
  area.model()->loadText(marked());
  // Cut inside the program, pasted into another area and back.
  select(area, 1, 6);
  area.cut();
  QCOMPARE(area.model()->text(), u"a"_s + esc(0x80));
  QCOMPARE(QGuiApplication::clipboard()->text(), u"≒b纊\nⅰ"_s);
  other.paste();
  QCOMPARE(marksOf(other.model()->markedText().marks), u"0=8790 2=ED40 4=EEEF"_s);
  place(area, 1);
  area.paste();
  QCOMPARE(area.model()->markedText().text, marked().text);
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);

  // The same text from another program: no marks, next to marked
  // characters too.
  QGuiApplication::clipboard()->setText(u"≒"_s + esc(0x80));
  place(area, 7);
  area.paste();
  QCOMPARE(area.model()->markedText().text, marked().text + u"≒"_s + esc(0x80));
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);
  QCOMPARE(area.model()->length(), area.model()->text().size());
}

void TextAreaTest::replacementsTakeOnlyTheirOwnMarks() {
  qm::TextArea area;
  area.model()->loadText(marked());
  place(area, 2);
  area.replaceSelection(u"≒"_s);
  QCOMPARE(marksOf(area.model()->markedText().marks), u"1=8790 4=ED40 6=EEEF 7=80"_s);
  select(area, 0, 1);
  area.replaceSelection(qm::MarkedText{u"["_s + esc(0x0A) + u"ⅰ"_s, {{1, 0x0A}, {2, 0xEEEF}}});
  QCOMPARE(area.model()->markedText().text, u"["_s + esc(0x0A) + u"ⅰ≒≒b纊\nⅰ"_s + esc(0x80));
  QCOMPARE(marksOf(area.model()->markedText().marks), u"1=0A 2=EEEF 3=8790 6=ED40 8=EEEF 9=80"_s);
  // Marks that do not fit their characters are not put on.
  area.selectAll();
  area.replaceSelection(qm::MarkedText{u"纊a"_s + esc(0x0A), {{0, 0x8790}, {1, 0x61}, {2, 0x0D}}});
  QCOMPARE(marksOf(area.model()->markedText().marks), QString());
  QCOMPARE(area.model()->length(), area.model()->text().size());
}

namespace {

// A line of `length` characters, marked raw bytes and two-code characters
// among plain ones, the pattern shifting every 300 characters (where the
// text area ends a piece of a long line) so that marks fall on every side
// of the cuts.
// Longer than the text keeps whole in a block: it is kept in pieces.
constexpr int kPiecedLength = 12000;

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
  explicit Follower(qm::TextArea& area) : text(area.model()->markedText()) {
    QObject::connect(area.model(), &qm::Document::edited, &area,
                     [this, &area](qsizetype from, qsizetype removed, qsizetype added) {
                       qm::MarkedText next = slice(text, 0, from);
                       next.append(area.model()->markedRange(from, from + added));
                       next.append(slice(text, from + removed, text.text.size()));
                       text = std::move(next);
                     });
    QObject::connect(area.model(), &qm::Document::loaded, &area,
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
    start.append(longMarkedLine(kPiecedLength));
  for (int line = 0; line < 30; ++line)
    start.append(marked());
  area.model()->loadText(start);
  Follower copy(area);
  QRandomGenerator random(12);
  const QStringList pieces = {"a",      "日本語", "\n",    "x\ny",   "\n\n",
                              "漢字\n", "'''",    u"纊"_s, esc(0x80)};
  const QList<Qt::Key> keys = {Qt::Key_A,      Qt::Key_Backspace, Qt::Key_Delete,
                               Qt::Key_Return, Qt::Key_Space,     Qt::Key_Left};
  for (int step = 0; step < 600; ++step) {
    const int size = int(area.model()->text().size());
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
      std::vector<qm::Document::Edit> edits;
      for (int at = random.bounded(4); at < size; at += 1 + random.bounded(12)) {
        const int to = qMin(size, at + random.bounded(3));
        edits.push_back({at, to, pieces.at(random.bounded(pieces.size()))});
        at = to;
      }
      area.model()->applyEdits(edits);
      break;
    }
    case 7:
      // A new document takes the old one's place: what follows is reported
      // from the new one.
      if (random.bounded(30) == 0)
        area.model()->loadText(start);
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
    const qm::MarkedText now = area.model()->markedText();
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
  area.model()->loadText(marked());
  Follower copy(area);
  place(area, 7);
  QTest::sendKeyEvent(QTest::Click, &area, Qt::Key_unknown, esc(0x80), Qt::NoModifier);
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);
  place(area, 4);
  compose(area, u"せん"_s);
  QCOMPARE(marksOf(area.model()->markedText().marks), kMarks);
  compose(area, QString(), u"纊"_s);
  QCOMPARE(marksOf(area.model()->markedText().marks), u"1=8790 3=ED40 6=EEEF 7=80"_s);
  QCOMPARE(copy.text.text, area.model()->text());
  QCOMPARE(marksOf(copy.text.marks), marksOf(area.model()->markedText().marks));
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
  QTest::newRow("loading") << Action([](qm::TextArea& area) { area.model()->loadText("new"); });
  QTest::newRow("loading in pieces") << Action([](qm::TextArea& area) {
    area.model()->loadText(QString("行\n").repeated(400000),
                           [](qsizetype, qsizetype) { return true; });
  });
}

void TextAreaTest::editedOnlyWhenTheTextChanges() {
  QFETCH(Action, action);
  qm::TextArea area;
  area.show();
  area.model()->loadText(QString("長い行").repeated(20000) + "\nx");
  select(area, 30, 30);
  QSignalSpy edits(area.model(), &qm::Document::edited);
  action(area);
  QCoreApplication::processEvents();
  QCOMPARE(edits.count(), 0);
}

// The text area's own functions, in text positions, on a line it keeps in
// pieces, against the same operations on the string: ranges, selections,
// lengths and edits across the cuts, one undo taking the edits back.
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
  const qm::MarkedText line = longMarkedLine(kPiecedLength);
  qm::TextArea area;
  area.model()->loadText(line);
  QVERIFY(area.model()->holds(line));
  QCOMPARE(area.model()->length(), line.text.size());

  const auto same = [](const qm::MarkedText& a, const qm::MarkedText& b) {
    return a.text == b.text && marksOf(a.marks) == marksOf(b.marks);
  };
  const qm::MarkedText range = slice(line, from, to);
  QVERIFY(same(area.model()->markedRange(from, to), range));
  area.selectRange(from, to);
  QCOMPARE(area.selectedRange().from, qsizetype(from));
  QCOMPARE(area.selectedRange().to, qsizetype(to));
  QVERIFY(same(area.markedSelection(), range));
  area.selectRange(to, from);
  QVERIFY(same(area.markedSelection(), range));

  // The range replaced, and a character on either side far from it.
  area.model()->applyEdits(
      {{0, 1, u"<"_s}, {from, to, replacement}, {kPiecedLength - 1, kPiecedLength, u">"_s}});
  qm::MarkedText expected{u"<"_s, {}};
  expected.append(slice(line, 1, from));
  expected.append(qm::MarkedText{replacement, {}});
  expected.append(slice(line, to, kPiecedLength - 1));
  expected.append(qm::MarkedText{u">"_s, {}});
  QVERIFY(same(area.model()->markedText(), expected));
  QCOMPARE(area.model()->length(), expected.text.size());
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(same(area.model()->markedText(), line));
  QCOMPARE(area.model()->length(), line.text.size());
}

QTEST_MAIN(TextAreaTest)
#include "tst_textarea.moc"
