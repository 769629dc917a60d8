// Keys reach the main menu's items before the focused text area, as in the
// menus' own key handling; keys no item owns stay with the text area.

#include "support/shownwindow.h"

#include <QClipboard>

// Each test builds its own ShownWindow, sends presses through key(), then checks the document's
// text, the clipboard, the focus or whether the window is still there. The clipboard belongs to
// the whole process, so init() empties it before each test function and data row; otherwise a copy
// left by an earlier test could satisfy a later one. The two copying tests select different words
// in the document and in the holding area, so the word on the clipboard tells which of them acted
// on the key.
class RoutingTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void init() { QGuiApplication::clipboard()->clear(); }
  void ctrlCInAHoldingAreaCopiesTheDocument();
  void ctrlInsertInAHoldingAreaCopiesItsOwnSelection();
  void ctrlKeypadDigitIsNoHeading_data();
  void ctrlKeypadDigitIsNoHeading();
  void ctrlWInsertsNowikiAndClosesNothing();
  void ctrlIMakesItalicsNotATab();
  void shortcutsWorkWithNoTextAreaFocused();
};

namespace {

// Memo1 with "doc" selected, Memo2 with "hold" selected and the focus.
void prepareHoldingAreaFocus(ShownWindow& shown) {
  // The numbers are a start and a length: 3 characters from position 2 of "a doc" are "doc".
  shown.setText("a doc", 2, 3);
  shown.topHoldingArea()->setPlainText("hold");
  shown.topHoldingArea()->selectAll();
  shown.topHoldingArea()->setFocus();
}

} // namespace

void RoutingTest::ctrlCInAHoldingAreaCopiesTheDocument() {
  ShownWindow shown;
  prepareHoldingAreaFocus(shown);
  shown.key(Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("doc"));
}

void RoutingTest::ctrlInsertInAHoldingAreaCopiesItsOwnSelection() {
  ShownWindow shown;
  prepareHoldingAreaFocus(shown);
  shown.key(Qt::Key_Insert, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("hold"));
}

void RoutingTest::ctrlKeypadDigitIsNoHeading_data() {
  QTest::addColumn<bool>("inHoldingArea");
  QTest::newRow("in the document") << false;
  QTest::newRow("in a holding area") << true;
}

void RoutingTest::ctrlKeypadDigitIsNoHeading() {
  QFETCH(bool, inHoldingArea);
  ShownWindow shown;
  shown.setText("ab", 1, 0);
  if (inHoldingArea)
    shown.bottomHoldingArea()->setFocus();
  for (Qt::Key digit : {Qt::Key_1, Qt::Key_2, Qt::Key_6})
    shown.key(digit, Qt::ControlModifier | Qt::KeypadModifier);
  QCOMPARE(shown.documentArea()->model()->text(), QString("ab"));
  QCOMPARE(shown.bottomHoldingArea()->model()->text(), QString());
  // The flag would also show an edit that put back the same text.
  QVERIFY(!shown.documentArea()->model()->isModified());
  // The same digit without the keypad modifier does make a heading, so the silence above comes
  // from that modifier and not from a dead shortcut. The caret between "a" and "b" splits the line
  // around it.
  shown.key(Qt::Key_1, Qt::ControlModifier);
  QCOMPARE(shown.documentArea()->model()->text(), QString("a\n=  =\nb"));
}

void RoutingTest::ctrlWInsertsNowikiAndClosesNothing() {
  ShownWindow shown;
  shown.key(Qt::Key_W, Qt::ControlModifier);
  QCOMPARE(shown.documentArea()->model()->text(), QString("<nowiki></nowiki>"));
  // Ctrl+W closes a window in many programs.
  QVERIFY(shown.window.isVisible());
}

void RoutingTest::ctrlIMakesItalicsNotATab() {
  ShownWindow shown;
  shown.setText("x", 0, 1);
  shown.key(Qt::Key_I, Qt::ControlModifier);
  QCOMPARE(shown.documentArea()->model()->text(), QString("''x''"));
  QCOMPARE(QApplication::focusWidget(), shown.documentArea());
}

// Hiding the focused holding area leaves the focus with the window itself;
// the menus' keys still work from there.
void RoutingTest::shortcutsWorkWithNoTextAreaFocused() {
  ShownWindow shown;
  shown.setText("x", 0, 1);
  shown.window.setFocus();
  QCOMPARE(QApplication::focusWidget(), &shown.window);
  shown.key(Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(shown.documentArea()->model()->text(), QString("'''x'''"));
  shown.key(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
  QCOMPARE(shown.documentArea()->model()->text(), QString("'''x'''"));
}

QTEST_MAIN(RoutingTest)
#include "tst_routing.moc"
