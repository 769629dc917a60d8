// What the program's workarounds take Qt's own widgets to do, as Qt 6.4.2
// does it. Each case fails when a Qt version changes under a workaround, so
// that the workaround is looked at again rather than quietly doing nothing
// (or the wrong thing).

#include "support/windowdriver.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

using Qt::StringLiterals::operator""_s;

namespace {

// Whether the list shows `text` as one of its rows.
bool lists(const QListView* view, const QString& text) {
  const QAbstractItemModel* model = view->model();
  return !model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly).isEmpty();
}

// The text QMenu draws for an item: its caption, a tab, its shortcut.
class MenuProbe : public QMenu {
public:
  QString drawnText(QAction* action) {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
  }
};

} // namespace

class TestQtAssumptions : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void fontDialogHasThreeListsInOrder();
  void fontDialogHasEffectsAndSampleGroups();
  void menuShowsTheShortcutTextGiven();
  void textEditClaimsMenuKeys_data();
  void textEditClaimsMenuKeys();
  void ctrlKeypadDigitRunsTheMainRowShortcut();
  void hiddenFocusWidgetHandsTheFocusOn();
  void tripleClickSelectsTheBlockAndItsBreak_data();
  void tripleClickSelectsTheBlockAndItsBreak();
};

// qm::FontDialog finds Qt's face, style and size lists as the dialog's three
// direct QListView children, in that order, to keep the style across a
// change of face.
void TestQtAssumptions::fontDialogHasThreeListsInOrder() {
  QFontDialog dialog;
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setCurrentFont(QFont(u"DejaVu Sans"_s, 12));
  const QList<QListView*> views =
      dialog.findChildren<QListView*>(QString(), Qt::FindDirectChildrenOnly);
  QCOMPARE(views.size(), 3);
  QVERIFY2(lists(views[0], u"DejaVu Sans"_s), "the first list shows the faces");
  QVERIFY2(lists(views[1], u"Bold"_s), "the second list shows the styles");
  QVERIFY2(lists(views[2], u"12"_s), "the third list shows the sizes");
}

// qm::FontDialog puts its colour box into the group of effects (the one with
// check boxes) and colours the sample (the line edit of the other group).
void TestQtAssumptions::fontDialogHasEffectsAndSampleGroups() {
  QFontDialog dialog;
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  int effects = 0;
  int samples = 0;
  for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (group->findChild<QCheckBox*>() && group->layout())
      ++effects;
    else if (group->findChild<QLineEdit*>())
      ++samples;
  }
  QCOMPARE(effects, 1);
  QCOMPARE(samples, 1);
}

// qm::makeMenuAction() writes the shortcut after a tab in the item's text, in
// the order the menus show it ("Shift+Ctrl+S"); QMenu draws that text
// instead of its own ("Ctrl+Shift+S").
void TestQtAssumptions::menuShowsTheShortcutTextGiven() {
  MenuProbe menu;
  QAction* own = menu.addAction(u"保存"_s);
  own->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
  QAction* given = menu.addAction(u"保存\tShift+Ctrl+S"_s);
  given->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
  QCOMPARE(menu.drawnText(own), u"保存\tCtrl+Shift+S"_s);
  QCOMPARE(menu.drawnText(given), u"保存\tShift+Ctrl+S"_s);
}

// qm::ShortcutRouter refuses these claims, so that the menu item runs.
void TestQtAssumptions::textEditClaimsMenuKeys_data() {
  QTest::addColumn<QKeyCombination>("key");
  QTest::newRow("Ctrl+C") << (Qt::CTRL | Qt::Key_C);
  QTest::newRow("Ctrl+X") << (Qt::CTRL | Qt::Key_X);
  QTest::newRow("Ctrl+V") << (Qt::CTRL | Qt::Key_V);
  QTest::newRow("Ctrl+Z") << (Qt::CTRL | Qt::Key_Z);
  QTest::newRow("Ctrl+A") << (Qt::CTRL | Qt::Key_A);
}

void TestQtAssumptions::textEditClaimsMenuKeys() {
  QFETCH(QKeyCombination, key);
  QPlainTextEdit edit(u"some text"_s);
  edit.selectAll();
  QKeyEvent event(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
  event.ignore();
  QApplication::sendEvent(&edit, &event);
  QVERIFY(event.isAccepted());
}

// qm::ShortcutRouter swallows Ctrl with a keypad digit, which would run the
// heading shortcut of the main-row digit.
void TestQtAssumptions::ctrlKeypadDigitRunsTheMainRowShortcut() {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* action = new QAction(&window);
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  window.addAction(action);
  QVERIFY(qmtest::showActive(&window));
  edit->setFocus();
  QSignalSpy triggered(action, &QAction::triggered);
  QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
  QCOMPARE(triggered.size(), 1);
}

// Hiding a holding area that has the focus gives the focus to the window
// itself first: Qt would hand it on to the next text field (the text areas
// let Tab move the focus, as these do).
void TestQtAssumptions::hiddenFocusWidgetHandsTheFocusOn() {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QPlainTextEdit(&window);
  auto* second = new QPlainTextEdit(&window);
  for (QPlainTextEdit* edit : {first, second}) {
    edit->setTabChangesFocus(true);
    layout->addWidget(edit);
  }
  QVERIFY(qmtest::showActive(&window));
  first->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), first);
  first->hide();
  QCOMPARE(QApplication::focusWidget(), second);
}

// qm::TextArea makes a triple click select the clicked line of the text
// with its line break, as the widget does with the block it selects.
void TestQtAssumptions::tripleClickSelectsTheBlockAndItsBreak_data() {
  QTest::addColumn<int>("block");
  QTest::addColumn<QString>("selected");
  QTest::newRow("a line before another") << 1 << u"second\u2029"_s;
  QTest::newRow("the last line") << 2 << u"third"_s;
}

void TestQtAssumptions::tripleClickSelectsTheBlockAndItsBreak() {
  QFETCH(int, block);
  QFETCH(QString, selected);
  QPlainTextEdit edit;
  edit.setPlainText(u"first\nsecond\nthird"_s);
  QVERIFY(qmtest::showActive(&edit));
  QTextCursor cursor(edit.document()->findBlockByNumber(block));
  cursor.movePosition(QTextCursor::Right);
  qmtest::tripleClick(edit.viewport(), edit.cursorRect(cursor).center());
  QCOMPARE(edit.textCursor().selectedText(), selected);
}

QTEST_MAIN(TestQtAssumptions)
#include "tst_qtassumptions.moc"
