// The markup commands, reached by their shortcuts and by the context menu,
// on the selection of Memo1.

#include "format/cp932.h"
#include "platform/datesep.h"
#include "support/shownwindow.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QMenu>

namespace {

struct Shortcut {
  Qt::Key key;
  Qt::KeyboardModifiers mods;
};

// Test data checks each value's type against its column, so these constants are of the flags type
// Qt::KeyboardModifiers. A bare Qt::ControlModifier is the enum, a different type, and would not
// match the "mods" column.
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

} // namespace

// Columns of test data hold their values by meta type; this makes Qt::Key known as one to
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Qt::Key)

class MarkupTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // Qt Test calls the function with the _data suffix first and then runs its partner once for each
  // row, so the two names must change together.
  void byShortcut_data();
  void byShortcut();
  void contextMenuTwins_data();
  void contextMenuTwins();
  void contextMenuAtThePointer();
  void actsOnMemo1FromAHoldingArea();
  void todaysDate();
  void imagePrefixBytes();
  void nestingNeedsANewSelection();
};

// Each expected caret stands right behind the inserted markup: start, opening mark, selection and
// closing mark added up. Bold on the four letters from position 2 gives 2 + 3 + 4 + 3 = 12.
void MarkupTest::byShortcut_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("mods");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("caret");

  // clang-format off
  QTest::newRow("link, nothing selected: caret after the brackets")
      << Qt::Key_L << kCtrl << "abc" << 1 << 0 << "a[[]]bc" << 5;
  // Positions count UTF-16 units, not code page bytes: 2 for the brackets, 2 for the selected
  // characters and 2 for the closing brackets make 6.
  QTest::newRow("link") << Qt::Key_L << kCtrl << "東京タワー" << 0 << 2 << "[[東京]]タワー" << 6;
  QTest::newRow("bold") << Qt::Key_B << kCtrl << "a word" << 2 << 4 << "a '''word'''" << 12;
  QTest::newRow("bold over two lines")
      << Qt::Key_B << kCtrl << "one\ntwo" << 0 << 7 << "'''one\ntwo'''" << 13;
  // The line break is part of the selection, so the closing quotes land at the start of the next
  // line, and the caret is at 3 + 6 = 9.
  QTest::newRow("bold, selection ends in a line break")
      << Qt::Key_B << kCtrl << "ab\ncd" << 0 << 3 << "'''ab\n'''cd" << 9;
  QTest::newRow("italic") << Qt::Key_I << kCtrl << "x" << 0 << 1 << "''x''" << 5;
  QTest::newRow("comment") << Qt::Key_T << kCtrl << "x" << 0 << 1 << "<!--x-->" << 8;
  QTest::newRow("nowiki") << Qt::Key_W << kCtrl << "x" << 0 << 1 << "<nowiki>x</nowiki>" << 18;
  QTest::newRow("external link") << Qt::Key_L << kShiftCtrl << "x" << 0 << 1 << "[x]" << 3;
  QTest::newRow("redirect")
      << Qt::Key_R << kShiftCtrl << "x" << 0 << 1 << "#REDIRECT [[x]]" << 15;
  QTest::newRow("image link") << Qt::Key_I << kShiftCtrl << "a.png" << 0 << 5
                              << "[[画像:a.png]]" << 12;
  // Templates follow the selection instead of enclosing it; the selected word must survive, with
  // the caret at 4 + 8 = 12.
  QTest::newRow("stub after a word")
      << Qt::Key_S << kCtrlAlt << "word" << 0 << 4 << "word{{stub}}" << 12;
  QTest::newRow("stub, nothing selected")
      << Qt::Key_S << kCtrlAlt << "ab" << 1 << 0 << "a{{stub}}b" << 9;
  QTest::newRow("disambiguation") << Qt::Key_D << kCtrlAlt << "x" << 0 << 1 << "x{{aimai}}" << 10;
  QTest::newRow("signature, nothing selected")
      << Qt::Key_G << kCtrlAlt << "" << 0 << 0 << " ~~~~" << 5;
  QTest::newRow("heading 1, nothing selected")
      << Qt::Key_1 << kCtrl << "" << 0 << 0 << "\n=  =\n" << 6;
  // A heading brings its own line break on both sides, so the text around it moves to lines of its
  // own. The caret ends at the start of the "yy" line: 2 + 1 + 3 + 2 + 3 + 1 = 12.
  QTest::newRow("heading 2 splits the line")
      << Qt::Key_2 << kCtrl << "xxabyy" << 2 << 2 << "xx\n== ab ==\nyy" << 12;
  // The breaks are added even where no text precedes or follows. Each further level adds one sign
  // at either end, so the carets go up by two: 11, 13, 15, 17.
  QTest::newRow("heading 3") << Qt::Key_3 << kCtrl << "h" << 0 << 1 << "\n=== h ===\n" << 11;
  QTest::newRow("heading 4") << Qt::Key_4 << kCtrl << "h" << 0 << 1 << "\n==== h ====\n" << 13;
  QTest::newRow("heading 5") << Qt::Key_5 << kCtrl << "h" << 0 << 1 << "\n===== h =====\n" << 15;
  QTest::newRow("heading 6")
      << Qt::Key_6 << kCtrl << "h" << 0 << 1 << "\n====== h ======\n" << 17;
  // clang-format on
}

// Text and caret afterwards; nothing stays selected; the text is modified.
void MarkupTest::byShortcut() {
  QFETCH(Qt::Key, key);
  QFETCH(Qt::KeyboardModifiers, mods);
  QFETCH(QString, text);
  QFETCH(int, from);
  QFETCH(int, length);
  QFETCH(QString, expected);
  QFETCH(int, caret);

  ShownWindow shown;
  shown.setText(text, from, length);
  // The key press goes through the window, so a row fails on a wrong binding as well as on wrong
  // markup.
  shown.key(key, mods);
  qm::TextArea* memo = shown.documentArea();
  QCOMPARE(memo->model()->text(), expected);
  QCOMPARE(memo->textCursor().position(), caret);
  QVERIFY(!memo->textCursor().hasSelection());
  QVERIFY(memo->model()->isModified());
}

// The access keys come from the captions that MenusTest::contextMenu expects; a changed letter
// there has to be changed here too. Every row works on a selected "x".
void MarkupTest::contextMenuTwins_data() {
  QTest::addColumn<Qt::Key>("accessKey");
  QTest::addColumn<QString>("expected");
  QTest::newRow("internal link") << Qt::Key_L << "[[x]]";
  QTest::newRow("bold") << Qt::Key_B << "'''x'''";
  QTest::newRow("italic") << Qt::Key_I << "''x''";
  QTest::newRow("comment, under its corrected key") << Qt::Key_Z << "<!--x-->";
  QTest::newRow("nowiki") << Qt::Key_W << "<nowiki>x</nowiki>";
  QTest::newRow("external link") << Qt::Key_E << "[x]";
  QTest::newRow("redirect") << Qt::Key_R << "#REDIRECT [[x]]";
}

// The context menu opens from the keyboard at Memo1's corner; its item,
// chosen by access key, does what the main menu's item does.
void MarkupTest::contextMenuTwins() {
  QFETCH(Qt::Key, accessKey);
  QFETCH(QString, expected);
  ShownWindow shown;
  shown.setText("x", 0, 1);
  qm::TextArea* memo = shown.documentArea();
  shown.key(Qt::Key_F10, Qt::ShiftModifier);
  QMenu* popup = qmtest::menu(&shown.window, "PopupMenu1");
  QTRY_VERIFY(popup->isVisible());
  QCOMPARE(popup->pos(), memo->mapToGlobal(QPoint(0, 0)));
  QTest::keyClick(popup, accessKey);
  // The text is read only after the menu has closed, when the chosen command has had its chance to
  // run.
  QTRY_VERIFY(!popup->isVisible());
  QCOMPARE(memo->model()->text(), expected);
}

// A right-click gives Memo1 the focus and opens its menu at the pointer.
void MarkupTest::contextMenuAtThePointer() {
  ShownWindow shown;
  // The focus starts elsewhere, so that the focus check below can pass only if the right-click
  // moved it to Memo1.
  shown.topHoldingArea()->setFocus();
  QWidget* viewport = shown.documentArea()->viewport();
  // What the platform sends for a right-click.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(30, 20),
                          viewport->mapToGlobal(QPoint(30, 20)));
  QApplication::sendEvent(viewport, &click);
  QMenu* popup = qmtest::menu(&shown.window, "PopupMenu1");
  QTRY_VERIFY(popup->isVisible());
  QCOMPARE(popup->pos(), viewport->mapToGlobal(QPoint(30, 20)));
  QCOMPARE(QApplication::focusWidget(), shown.documentArea());
  QTest::keyClick(popup, Qt::Key_Escape);
  QTRY_VERIFY(!popup->isVisible());
}

// Both areas have a selection and the holding area has the focus; the command must still change
// Memo1 alone and leave the focus where it was.
void MarkupTest::actsOnMemo1FromAHoldingArea() {
  ShownWindow shown;
  shown.setText("abc", 1, 1);
  shown.topHoldingArea()->setPlainText("held");
  shown.topHoldingArea()->selectAll();
  shown.topHoldingArea()->setFocus();
  shown.key(Qt::Key_B, kCtrl);
  QCOMPARE(shown.documentArea()->model()->text(), QString("a'''b'''c"));
  QCOMPARE(shown.topHoldingArea()->model()->text(), QString("held"));
  QCOMPARE(QApplication::focusWidget(), shown.topHoldingArea());
}

void MarkupTest::todaysDate() {
  ShownWindow shown;
  shown.setText("[old]", 1, 3);
  // Taken before the key press, so that a run across midnight still passes: the inserted date may
  // then be the day after this one.
  const QDate before = QDate::currentDate();
  shown.key(Qt::Key_D, kShiftCtrl);
  const QString text = shown.documentArea()->model()->text();
  const QChar sep = qm::dateSeparator(QLocale::system());
  const QString today = qm::formatDate(before, sep);
  const QString tomorrow = qm::formatDate(before.addDays(1), sep);
  QVERIFY2(text == "[" + today + "]" || text == "[" + tomorrow + "]", qPrintable(text));
  // Fixed dates show the zero padding, which today's date may not: four digits for the year, two
  // each for month and day.
  QCOMPARE(qm::formatDate(QDate(2024, 6, 19), QLatin1Char('/')), QString("2024/06/19"));
  QCOMPARE(qm::formatDate(QDate(987, 1, 2), QLatin1Char('-')), QString("0987-01-02"));
}

// The whole document is encoded, so the window has to start out empty. Seven characters give nine
// bytes, because the two kanji take two bytes each.
void MarkupTest::imagePrefixBytes() {
  ShownWindow shown;
  shown.key(Qt::Key_I, kShiftCtrl);
  QCOMPARE(qm::cp932::encode(shown.documentArea()->model()->text()).bytes,
           QByteArray("\x5B\x5B\x89\xE6\x91\x9C\x3A\x5D\x5D"));
}

// Every command leaves nothing selected; reselecting bold text and making it
// italic nests the markup.
void MarkupTest::nestingNeedsANewSelection() {
  ShownWindow shown;
  shown.setText("w", 0, 1);
  shown.key(Qt::Key_B, kCtrl);
  // Nothing is selected after the bold command, so an empty italic pair goes in at the caret: 3 +
  // 4 = 7 quotes after the "w".
  shown.key(Qt::Key_I, kCtrl);
  QCOMPARE(shown.documentArea()->model()->text(), QString("'''w'''''''"));
  // With all 7 characters selected, quotes included, italic encloses the bold markup and leaves 5
  // quotes on either side.
  shown.setText("'''w'''", 0, 7);
  shown.key(Qt::Key_I, kCtrl);
  QCOMPARE(shown.documentArea()->model()->text(), QString("'''''w'''''"));
}

QTEST_MAIN(MarkupTest)
#include "tst_markup.moc"
