// The two holding areas: cut, copy and paste between Memo1 and Memo2 or
// Memo3 by their shortcuts, and showing or hiding them.

#include "platform/textarea.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "window/quillmark.h"

#include <memory>
#include <QAction>
#include <QClipboard>
#include <QTest>

namespace {

// How the text gets into the holding area before the shortcut is pressed, which also decides where
// the focus is at that moment. The data table stores the value as an int, and commands() switches
// on it.
enum Setup {
  Loaded,     // the area holds text from an earlier command; focus in Memo1
  TypedInto,  // the user typed the text into the area, which keeps the focus
  HiddenArea, // the area was hidden from its menu; focus in Memo1
};

void select(qm::TextArea* area, int start, int length) {
  area->selectRange(start, start + length);
}

// Gives the start of the range. With nothing selected that is the caret; with a selection it is
// the selection's left end, so "copy selection" expects 0 here and 5 for the length.
int caretOf(const qm::TextArea* area) {
  return int(area->selectedRange().from);
}
int selectedCharsOf(const qm::TextArea* area) {
  const qm::TextArea::Range range = area->selectedRange();
  return int(range.to - range.from);
}
// Counts QString units, the same measure as the ranges, so the result can be compared directly
// with a caret or a selection length.
int charsOf(const qm::TextArea* area) {
  return int(area->model()->text().size());
}

} // namespace

// QtTest calls init() before and cleanup() after each data row, so no row sees the texts, the
// hidden areas or the modified flag that another row left.
class TestHoldingAreas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();

  void commands_data();
  void commands();
  void showOrHide_data();
  void showOrHide();
  void hidingTheFocusedAreaLeavesTheFocusWithTheWindow_data();
  void hidingTheFocusedAreaLeavesTheFocusWithTheWindow();

private:
  // Any tier other than 2 means the bottom area; the data functions pass just 2 and 3. otherArea()
  // and showItem() divide the tiers the same way.
  qm::TextArea* area(int tier) const {
    return tier == 2 ? w->topHoldingArea() : w->bottomHoldingArea();
  }
  qm::TextArea* otherArea(int tier) const {
    return tier == 2 ? w->bottomHoldingArea() : w->topHoldingArea();
  }
  QAction* showItem(int tier) const {
    return tier == 2 ? w->action("mnuExShow2") : w->action("mnuExShow3");
  }

  // Holds a window only between init() and cleanup(), and is null outside them.
  std::unique_ptr<ShownWindow> w;
};

void TestHoldingAreas::init() {
  w = std::make_unique<ShownWindow>();
}

void TestHoldingAreas::cleanup() {
  // The old window goes here and not at the assignment in init(), which would build the new window
  // first and so have two alive at once.
  w.reset();
}

void TestHoldingAreas::commands_data() {
  // Each row must give its values in the order and with the types of these columns, hence the
  // int() casts around the keys and the Setup values.
  QTest::addColumn<int>("tier");
  QTest::addColumn<int>("key"); // X cut, C copy, V paste
  QTest::addColumn<QString>("main");
  QTest::addColumn<int>("selStart");
  QTest::addColumn<int>("selLength");
  QTest::addColumn<QString>("held");
  QTest::addColumn<int>("setup");
  QTest::addColumn<QString>("expectedMain");
  QTest::addColumn<int>("expectedSelStart");
  QTest::addColumn<int>("expectedSelLength");
  QTest::addColumn<bool>("expectedModified");
  QTest::addColumn<QString>("expectedHeld");

  const auto s = [](const char* utf8) { return QString::fromUtf8(utf8); };
  // Both tiers get the same cases with the same expected results. In "paste several lines back
  // whole" the caret goes from 1 to 5, since the held text has four characters, two of them line
  // breaks.
  for (int tier : {2, 3}) {
    // Returns a pointer because the plain auto return type would drop the reference and try to
    // copy the QTestData, which can't be copied. The tier in the name keeps the rows of the two
    // passes apart, as in "tier 2: cut selection".
    const auto row = [tier](const char* name) {
      return &QTest::newRow(qPrintable(QStringLiteral("tier %1: %2").arg(tier).arg(name)));
    };
    *row("cut selection") << tier << int(Qt::Key_X) << s("alpha beta") << 6 << 4 << s("old")
                          << int(Loaded) << s("alpha ") << 6 << 0 << true << s("beta");
    *row("cut without selection empties the area")
        << tier << int(Qt::Key_X) << s("alpha") << 2 << 0 << s("old") << int(Loaded) << s("alpha")
        << 2 << 0 << false << QString();
    *row("copy selection") << tier << int(Qt::Key_C) << s("alpha beta") << 0 << 5 << s("old")
                           << int(Loaded) << s("alpha beta") << 0 << 5 << false << s("alpha");
    *row("copy without selection empties the area")
        << tier << int(Qt::Key_C) << s("alpha") << 5 << 0 << s("old") << int(Loaded) << s("alpha")
        << 5 << 0 << false << QString();
    *row("copy several lines") << tier << int(Qt::Key_C) << s("one\ntwo\nthree") << 2 << 9
                               << s("old") << int(Loaded) << s("one\ntwo\nthree") << 2 << 9 << false
                               << s("e\ntwo\nthr");
    *row("paste several lines back whole")
        << tier << int(Qt::Key_V) << s("ab") << 1 << 0 << s("一\n二\n") << int(Loaded)
        << s("a一\n二\nb") << 5 << 0 << true << s("一\n二\n");
    *row("paste over selection") << tier << int(Qt::Key_V) << s("alpha gamma") << 6 << 5
                                 << s("beta") << int(Loaded) << s("alpha beta") << 10 << 0 << true
                                 << s("beta");
    *row("paste from empty area deletes selection")
        << tier << int(Qt::Key_V) << s("alpha beta") << 5 << 5 << QString() << int(Loaded)
        << s("alpha") << 5 << 0 << true << QString();
    *row("paste all of a partly selected typed text")
        << tier << int(Qt::Key_V) << s("x") << 1 << 0 << s("hand made") << int(TypedInto)
        << s("xhand made") << 10 << 0 << true << s("hand made");
    *row("cut into typed text replaces all of it")
        << tier << int(Qt::Key_X) << s("alpha beta") << 0 << 6 << s("typed") << int(TypedInto)
        << s("beta") << 0 << 0 << true << s("alpha ");
    *row("cut to hidden area") << tier << int(Qt::Key_X) << s("alpha beta") << 0 << 6 << s("old")
                               << int(HiddenArea) << s("beta") << 0 << 0 << true << s("alpha ");
    *row("paste from hidden area") << tier << int(Qt::Key_V) << s("ab") << 2 << 0 << s("cd")
                                   << int(HiddenArea) << s("abcd") << 4 << 0 << true << s("cd");
  }
}

void TestHoldingAreas::commands() {
  QFETCH(int, tier);
  QFETCH(int, key);
  QFETCH(QString, main);
  QFETCH(int, selStart);
  QFETCH(int, selLength);
  QFETCH(QString, held);
  QFETCH(int, setup);
  QFETCH(QString, expectedMain);
  QFETCH(int, expectedSelStart);
  QFETCH(int, expectedSelLength);
  QFETCH(bool, expectedModified);
  QFETCH(QString, expectedHeld);

  // A known text on the system clipboard, compared again at the end: the holding commands must
  // neither change it nor paste from it.
  const QString clip = QStringLiteral("system clipboard");
  QGuiApplication::clipboard()->setText(clip);
  const QString other = QStringLiteral("other tier");
  // The other area gets a text of its own, so a command that reached the wrong tier would show in
  // the last checks.
  otherArea(tier)->model()->loadText(other);

  // The text has to be loaded before the selection is set in it. Rows that expect an unmodified
  // document also rely on this load not counting as a change.
  w->documentArea()->model()->loadText(main);
  select(w->documentArea(), selStart, selLength);
  qm::TextArea* holding = area(tier);
  switch (setup) {
  case Loaded:
    holding->model()->loadText(held);
    break;
  case TypedInto:
    // The click takes the focus away from Memo1, whose selection must outlast that: "cut into
    // typed text" still cuts the first six characters there.
    QTest::mouseClick(holding->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), holding);
    QTest::keyClicks(holding, held);
    // Two steps leftwards select the last two characters, "de" of "hand made". The paste is still
    // expected to bring the whole text, not this part.
    QTest::keyClick(holding, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(holding, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(selectedCharsOf(holding), 2);
    break;
  case HiddenArea:
    holding->model()->loadText(held);
    showItem(tier)->trigger();
    // Without this check a menu item that did nothing would leave the row testing a visible area.
    QVERIFY(holding->isHidden());
    break;
  }
  // Read after the set-up, as the set-up decides it: the holding area after TypedInto, Memo1
  // otherwise. The command has to leave it there.
  QWidget* focus = QApplication::focusWidget();

  // Tier 2 answers to Shift+Ctrl and tier 3 to Ctrl+Alt, with the same letter for the same
  // command.
  const Qt::KeyboardModifiers modifiers =
      tier == 2 ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ControlModifier | Qt::AltModifier;
  // No widget is named here, so the shortcut has to work from wherever the set-up left the focus.
  qmtest::press(key, modifiers);

  QCOMPARE(w->documentArea()->model()->text(), expectedMain);
  QCOMPARE(caretOf(w->documentArea()), expectedSelStart);
  QCOMPARE(selectedCharsOf(w->documentArea()), expectedSelLength);
  QCOMPARE(w->documentArea()->model()->isModified(), expectedModified);

  QCOMPARE(holding->model()->text(), expectedHeld);
  if (key == Qt::Key_V) {
    // The area keeps its whole text selected, ready to be pasted again.
    QCOMPARE(caretOf(holding), 0);
    // Also holds for an empty area, where both numbers are 0.
    QCOMPARE(selectedCharsOf(holding), charsOf(holding));
  } else {
    // The area holds just the selection, with its caret after it.
    QCOMPARE(caretOf(holding), charsOf(holding));
    // After a cut of "beta" the caret is at 4 with nothing selected. After a cut or copy without a
    // selection the area is empty and its caret is at 0.
    QCOMPARE(selectedCharsOf(holding), 0);
  }

  QCOMPARE(otherArea(tier)->model()->text(), other);
  QCOMPARE(QGuiApplication::clipboard()->text(), clip);
  QCOMPARE(QApplication::focusWidget(), focus);
  // A command on a hidden area works without bringing it into view, and one on a visible area
  // doesn't hide it.
  QCOMPARE(holding->isHidden(), setup == HiddenArea);
  // No command may stop to ask or tell the user something, not even with an empty selection or an
  // empty area.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestHoldingAreas::showOrHide_data() {
  // How many times each menu item is triggered, starting from a window that shows both areas.
  QTest::addColumn<int>("clicks2");
  QTest::addColumn<int>("clicks3");

  QTest::newRow("both shown at start") << 0 << 0;
  QTest::newRow("tier 2 hidden") << 1 << 0;
  QTest::newRow("tier 3 hidden") << 0 << 1;
  QTest::newRow("both hidden") << 1 << 1;
  QTest::newRow("tier 2 hidden and shown again") << 2 << 0;
  QTest::newRow("both hidden and shown again") << 2 << 2;
}

void TestHoldingAreas::showOrHide() {
  QFETCH(int, clicks2);
  QFETCH(int, clicks3);

  w->topHoldingArea()->model()->loadText(QStringLiteral("two"));
  w->bottomHoldingArea()->model()->loadText(QStringLiteral("three"));
  // All triggers for tier 2 come before those for tier 3, so "both hidden and shown again" hides
  // and shows one area before it touches the other.
  for (int i = 0; i < clicks2; ++i)
    w->action("mnuExShow2")->trigger();
  for (int i = 0; i < clicks3; ++i)
    w->action("mnuExShow3")->trigger();

  // Each trigger flips the state and the start is shown, so an even count ends shown: 2 gives
  // shown, 1 gives hidden.
  const bool shown2 = clicks2 % 2 == 0;
  const bool shown3 = clicks3 % 2 == 0;
  QCOMPARE(w->action("mnuExShow2")->isChecked(), shown2);
  QCOMPARE(w->action("mnuExShow3")->isChecked(), shown3);
  QCOMPARE(w->topHoldingArea()->isVisible(), shown2);
  QCOMPARE(w->bottomHoldingArea()->isVisible(), shown3);

  // Memo1 takes the room of a hidden area at once.
  const QRect client = w->window.centralWidget()->rect();
  // The heights in pixels that the areas take from Memo1. With both shown, Memo1 starts at y 25
  // and is 51 pixels lower in height than the client area; with both hidden it fills it.
  const int top = shown2 ? 25 : 0;
  const int bottom = shown3 ? 26 : 0;
  QCOMPARE(w->documentArea()->geometry(), client.adjusted(0, top, 0, -bottom));
  // The place of an area is checked only while it is shown; where a hidden one would lie is left
  // open.
  if (shown2)
    QCOMPARE(w->topHoldingArea()->geometry(), QRect(0, 0, client.width(), 25));
  if (shown3)
    QCOMPARE(w->bottomHoldingArea()->geometry(),
             QRect(0, client.height() - 26, client.width(), 26));

  // Hidden or shown, each area keeps its text, and Memo1 the focus.
  QCOMPARE(w->topHoldingArea()->model()->text(), QStringLiteral("two"));
  QCOMPARE(w->bottomHoldingArea()->model()->text(), QStringLiteral("three"));
  QCOMPARE(QApplication::focusWidget(), w->documentArea());
}

void TestHoldingAreas::hidingTheFocusedAreaLeavesTheFocusWithTheWindow_data() {
  QTest::addColumn<int>("tier");
  QTest::newRow("tier 2") << 2;
  QTest::newRow("tier 3") << 3;
}

void TestHoldingAreas::hidingTheFocusedAreaLeavesTheFocusWithTheWindow() {
  QFETCH(int, tier);

  // The area must really have the focus before it is hidden, which the next check makes sure of.
  // Triggering the action directly then hides it without a click elsewhere that would move the
  // focus first.
  QTest::mouseClick(area(tier)->viewport(), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), area(tier));
  showItem(tier)->trigger();

  // Both pointers are held as plain QWidget pointers because QCOMPARE wants its two sides to be of
  // the same type.
  QWidget* focus = QApplication::focusWidget();
  QWidget* window = &w->window;
  QCOMPARE(focus, window);
  // The window's own record of its focus widget is separate from the application's, and both must
  // name the window.
  QCOMPARE(w->window.focusWidget(), window);

  // The menus' shortcuts still work: Ctrl+B inserts bold markup into Memo1.
  qmtest::press(Qt::Key_B, Qt::ControlModifier);
  // Memo1 is empty, so the opening and the closing three apostrophes stand side by side with
  // nothing between them.
  QCOMPARE(w->documentArea()->model()->text(), QStringLiteral("''''''"));
  QCOMPARE(QApplication::focusWidget(), window);
}

QTEST_MAIN(TestHoldingAreas)
#include "tst_holdingareas.moc"
