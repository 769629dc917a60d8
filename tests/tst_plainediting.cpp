// The plain editing commands on Memo1: undo, the system clipboard, the
// selection toggle, word wrap and the font dialog, driven by their keys.

#include "platform/fontdialog.h"
#include "platform/textarea.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "window/quillmark.h"

#include <functional>
#include <memory>
#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

namespace {

// A position below the anchor makes the selection backwards, with the caret at its front; equal
// values leave a bare caret and nothing selected.
void select(qm::TextArea* area, int anchor, int position) {
  area->selectRange(anchor, position);
}

// A failed QVERIFY returns from this helper alone. The failure is recorded, but the calling test
// or lambda runs on.
void clickOk(QDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  QVERIFY(buttons);
  QVERIFY(buttons->button(QDialogButtonBox::Ok));
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// The colour is looked up by the QColor stored as each entry's data, not by its caption, so only
// colours the box offers can be passed; findData() gives -1 for others and the check stops there.
void chooseColor(qm::FontDialog* dialog, const QColor& color) {
  QComboBox* box = dialog->colorBox();
  QVERIFY(box->isVisible());
  const int index = box->findData(color);
  QVERIFY(index >= 0);
  box->setCurrentIndex(index);
}

QColor textColorOf(const QWidget* widget) {
  return widget->palette().color(QPalette::Text);
}

} // namespace

// QtTest runs init() and cleanup() around each row of each test, so no row sees the text,
// selection or undo steps of another. Most keys go through qmtest::press(), which is given no
// widget: where the focus is when it is called is part of what is tested.
class TestPlainEditing : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();

  void undo_data();
  void undo();
  void clipboard_data();
  void clipboard();
  void selectionToggle_data();
  void selectionToggle();
  void selectionToggleScrollsToTheCaret();
  void wordWrap_data();
  void wordWrap();
  void wordWrapOffScrollsSideways();
  void fontConfirmed();
  void fontCancelled();
  void fontFaceKeepsTheStyle_data();
  void fontFaceKeepsTheStyle();

private:
  // The answer must end by closing the dialog, as the callers do with OK, Escape or Return. Wrap
  // the call in QVERIFY so that a dialog that never came up fails the test.
  bool openFontDialog(const std::function<void(qm::FontDialog*)>& answer);
  qm::TextArea* areaNamed(const QString& name) const { return w->area(name); }

  // Set only between init() and cleanup(). The lambdas given to openFontDialog() read it too, so
  // they must run within the test that made them.
  std::unique_ptr<ShownWindow> w;
};

void TestPlainEditing::init() {
  w = std::make_unique<ShownWindow>();
}

// Called even when a check made the test return early, so the old window is gone before init()
// makes the next one.
void TestPlainEditing::cleanup() {
  w.reset();
}

// What happens between the typing and the undo. It travels through an int column, hence the casts
// in the rows and the plain int in the switch; NothingElse has no case there and goes straight to
// the undo.
enum AfterTyping { NothingElse, Markup, HoldingPaste, HoldingCut, TypingInMemo2 };

void TestPlainEditing::undo_data() {
  QTest::addColumn<int>("after");
  QTest::addColumn<bool>("fromContextMenu");
  QTest::addColumn<QString>("expected");

  QTest::newRow("typing is taken back") << int(NothingElse) << false << "base";
  QTest::newRow("typing is taken back from the context menu") << int(NothingElse) << true << "base";
  // Undo belongs to Memo1 whatever has the focus: "ab" goes from Memo1, while the "h" typed last,
  // in Memo2, stays and leaves "Hh" there.
  QTest::newRow("typing in Memo1 is taken back from Memo2")
      << int(TypingInMemo2) << false << "base";
  // "base" plus the typed "ab" plus the six apostrophes of Ctrl+B. The undo that follows takes
  // back neither the markup nor the typing before it.
  QTest::newRow("markup leaves nothing to undo") << int(Markup) << false << "baseab''''''";
  QTest::newRow("holding paste leaves nothing to undo") << int(HoldingPaste) << false << "baseabH";
  // Shift+Left selects the "b" and Ctrl+Alt+X takes it out, so "basea" is left and the undo does
  // not bring the "b" back.
  QTest::newRow("holding cut from the context menu leaves nothing to undo")
      << int(HoldingCut) << true << "basea";
}

void TestPlainEditing::undo() {
  QFETCH(int, after);
  QFETCH(bool, fromContextMenu);
  QFETCH(QString, expected);

  w->documentArea()->model()->loadText(QStringLiteral("base"));
  w->topHoldingArea()->model()->loadText(QStringLiteral("H"));
  // Puts the caret behind "base", so that the typed "ab" is appended and the expected texts hold.
  qmtest::press(Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(w->documentArea(), QStringLiteral("ab"));

  switch (after) {
  case Markup:
    qmtest::press(Qt::Key_B, Qt::ControlModifier);
    break;
  case HoldingPaste:
    qmtest::press(Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
    break;
  case HoldingCut:
    qmtest::press(Qt::Key_Left, Qt::ShiftModifier);
    qmtest::press(Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    break;
  case TypingInMemo2:
    QTest::mouseClick(w->topHoldingArea()->viewport(), Qt::LeftButton);
    // The click may put the caret on either side of the "H"; End makes the typed text "Hh" in both
    // cases.
    qmtest::press(Qt::Key_End);
    QTest::keyClicks(w->topHoldingArea(), QStringLiteral("h"));
    break;
  }

  if (fromContextMenu)
    w->action("conUndo")->trigger();
  else
    qmtest::press(Qt::Key_Z, Qt::ControlModifier);

  QCOMPARE(w->documentArea()->model()->text(), expected);
  // Taking the typing back restores the loaded text "base", yet the document still counts as
  // modified.
  QCOMPARE(w->documentArea()->model()->isModified(), true);
  QCOMPARE(w->topHoldingArea()->model()->text(),
           after == TypingInMemo2 ? QStringLiteral("Hh") : QStringLiteral("H"));
}

void TestPlainEditing::clipboard_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  // How many characters are selected from the start of "main text": 4 selects "main", 0 selects
  // nothing.
  QTest::addColumn<int>("mainSelection");
  QTest::addColumn<QString>("expectedClipboard");
  QTest::addColumn<QString>("expectedMain");
  // The text of the area named in "focus". In the Memo1 rows it is the same area as in
  // "expectedMain", so both columns must agree.
  QTest::addColumn<QString>("expectedFocused");

  const int ctrl = Qt::ControlModifier;
  const int shift = Qt::ShiftModifier;
  // Memo1 holds "main text" with "main" selected; the focused holding area
  // "held text" with "text" selected; the clipboard "clip".
  QTest::newRow("Ctrl+C in Memo1") << "Memo1" << int(Qt::Key_C) << ctrl << 4 << "main"
                                   << "main text"
                                   << "main text";
  // The letter keys act on Memo1's selection wherever the focus is; the focused area's own
  // selected "text" must neither reach the clipboard nor change.
  QTest::newRow("Ctrl+C in Memo2 copies from Memo1")
      << "Memo2" << int(Qt::Key_C) << ctrl << 4 << "main"
      << "main text"
      << "held text";
  QTest::newRow("Ctrl+X in Memo3 cuts from Memo1")
      << "Memo3" << int(Qt::Key_X) << ctrl << 4 << "main"
      << " text"
      << "held text";
  QTest::newRow("Ctrl+V in Memo2 pastes into Memo1")
      << "Memo2" << int(Qt::Key_V) << ctrl << 4 << "clip"
      << "clip text"
      << "held text";
  // An empty selection must not overwrite the clipboard with an empty text: the "clip" put there
  // beforehand stays.
  QTest::newRow("Ctrl+C without selection keeps the clipboard")
      << "Memo2" << int(Qt::Key_C) << ctrl << 0 << "clip"
      << "main text"
      << "held text";
  QTest::newRow("Ctrl+X without selection changes nothing")
      << "Memo1" << int(Qt::Key_X) << ctrl << 0 << "clip"
      << "main text"
      << "main text";
  // Unlike the letter keys, the Insert and Delete combinations act on the area with the focus, so
  // here "text" is copied although "main" is selected in Memo1.
  QTest::newRow("Ctrl+Insert in Memo2 copies from Memo2")
      << "Memo2" << int(Qt::Key_Insert) << ctrl << 4 << "text"
      << "main text"
      << "held text";
  QTest::newRow("Shift+Delete in Memo3 cuts from Memo3")
      << "Memo3" << int(Qt::Key_Delete) << shift << 4 << "text"
      << "main text"
      << "held ";
  QTest::newRow("Shift+Insert in Memo2 pastes into Memo2")
      << "Memo2" << int(Qt::Key_Insert) << shift << 4 << "clip"
      << "main text"
      << "held clip";
}

void TestPlainEditing::clipboard() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, mainSelection);
  QFETCH(QString, expectedClipboard);
  QFETCH(QString, expectedMain);
  QFETCH(QString, expectedFocused);

  // The clipboard belongs to the application, not to the window, so it outlives init() and
  // cleanup() and each row has to set it again.
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  w->documentArea()->model()->loadText(QStringLiteral("main text"));
  select(w->documentArea(), 0, mainSelection);
  qm::TextArea* focused = areaNamed(focus);
  QVERIFY(focused);
  // Skipped when Memo1 itself is focused, since loading "held text" would replace the text and
  // selection just set up.
  if (focused != w->documentArea()) {
    focused->model()->loadText(QStringLiteral("held text"));
    // Characters 5 to 9 of "held text" are "text".
    select(focused, 5, 9);
    focused->setFocus(Qt::MouseFocusReason);
  }
  // The key goes by the focus, so a focus that did not move would test the wrong area.
  QCOMPARE(QApplication::focusWidget(), focused);

  qmtest::press(key, Qt::KeyboardModifiers(modifiers));

  QCOMPARE(QGuiApplication::clipboard()->text(), expectedClipboard);
  QCOMPARE(w->documentArea()->model()->text(), expectedMain);
  QCOMPARE(focused->model()->text(), expectedFocused);
  // The modified mark must follow the text exactly: set by a cut or paste in Memo1, left alone by
  // a copy, by a cut without a selection and by edits in a holding area.
  QCOMPARE(w->documentArea()->model()->isModified(), expectedMain != QStringLiteral("main text"));
}

void TestPlainEditing::selectionToggle_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("anchor"); // characters
  QTest::addColumn<int>("position");
  // How often Ctrl+A is pressed before the selection is checked.
  QTest::addColumn<int>("presses");
  QTest::addColumn<bool>("focusInMemo2");
  QTest::addColumn<int>("expectedFrom"); // characters
  QTest::addColumn<int>("expectedTo");

  // Six bytes in the file, four characters.
  const QString text = QString::fromUtf8("あa\nb");
  // Stored in pieces.
  const QString longLine = QString::fromUtf8("日本語").repeated(1000);
  QTest::newRow("no selection selects all") << text << 1 << 1 << 1 << false << 0 << 4;
  QTest::newRow("partial selection selects all") << text << 1 << 3 << 1 << false << 0 << 4;
  // Selecting 0 to 3 of the four characters leaves only "b" out. One character short still counts
  // as partial, so the press selects everything instead of shrinking.
  QTest::newRow("all but the last character selects all") << text << 0 << 3 << 1 << false << 0 << 4;
  // The selection runs backwards from 4 to 1 and leaves out only the first character, which takes
  // two bytes in the file. Counting bytes in one place and characters in another would show here.
  QTest::newRow("all but the double-byte character selects all")
      << text << 4 << 1 << 1 << false << 0 << 4;
  QTest::newRow("full selection shrinks to its start") << text << 0 << 4 << 1 << false << 0 << 0;
  QTest::newRow("full selection made backwards shrinks to its start")
      << text << 4 << 0 << 1 << false << 0 << 0;
  // The first press turns 2 to 3 into 0 to 4; the second finds everything selected and shrinks to
  // 0.
  QTest::newRow("twice from partial leaves the caret at the start")
      << text << 2 << 3 << 2 << false << 0 << 0;
  QTest::newRow("acts on Memo1 from Memo2") << text << 1 << 1 << 1 << true << 0 << 4;
  // With no text, "everything selected" and "nothing selected" are the same range, 0 to 0, and the
  // press must leave it so.
  QTest::newRow("empty text") << QString() << 0 << 0 << 1 << false << 0 << 0;
  // Three characters repeated 1000 times make 3000, so 0 to 2999 is one short of the whole. The
  // comparison has to use the length of the whole text, not of one stored piece.
  QTest::newRow("a long line all but its last character selects all")
      << longLine << 0 << 2999 << 1 << false << 0 << 3000;
  QTest::newRow("a long line selected whole shrinks to its start")
      << longLine << 3000 << 0 << 1 << false << 0 << 0;
}

void TestPlainEditing::selectionToggle() {
  QFETCH(QString, text);
  QFETCH(int, anchor);
  QFETCH(int, position);
  QFETCH(int, presses);
  QFETCH(bool, focusInMemo2);
  QFETCH(int, expectedFrom);
  QFETCH(int, expectedTo);

  w->documentArea()->model()->loadText(text);
  select(w->documentArea(), anchor, position);
  w->topHoldingArea()->model()->loadText(QStringLiteral("held"));
  if (focusInMemo2)
    w->topHoldingArea()->setFocus(Qt::MouseFocusReason);

  for (int i = 0; i < presses; ++i)
    qmtest::press(Qt::Key_A, Qt::ControlModifier);

  // The range is expected with its lower end first, also in the rows whose selection was made
  // backwards.
  QCOMPARE(w->documentArea()->selectedRange().from, qsizetype(expectedFrom));
  QCOMPARE(w->documentArea()->selectedRange().to, qsizetype(expectedTo));
  QCOMPARE(w->documentArea()->model()->text(), text);
  QCOMPARE(w->documentArea()->model()->isModified(), false);
  // Even with the focus in Memo2, Ctrl+A must not select the "held" there.
  QCOMPARE(w->topHoldingArea()->selectedText(), QString());
}

void TestPlainEditing::selectionToggleScrollsToTheCaret() {
  QStringList lines;
  for (int i = 0; i < 300; ++i)
    lines << QStringLiteral("line %1").arg(i);
  w->documentArea()->model()->loadText(lines.join(QLatin1Char('\n')));
  qmtest::press(Qt::Key_End, Qt::ControlModifier);
  QScrollBar* bar = w->documentArea()->verticalScrollBar();
  // Makes sure the view has really scrolled down; otherwise the check for 0 at the end would pass
  // without any scrolling back.
  QVERIFY(bar->value() > 0);

  qmtest::press(Qt::Key_A, Qt::ControlModifier);
  // After the first press all is selected, so the second one takes the shrinking branch and has to
  // bring the view to the top with the caret.
  QCOMPARE(w->documentArea()->selectedRange().to, w->documentArea()->model()->length());
  qmtest::press(Qt::Key_A, Qt::ControlModifier);

  QCOMPARE(w->documentArea()->textCursor().position(), 0);
  QCOMPARE(bar->value(), 0);
}

void TestPlainEditing::wordWrap_data() {
  QTest::addColumn<bool>("typed");
  QTest::addColumn<QString>("focus");

  QTest::newRow("loaded text, focus in Memo1") << false << "Memo1";
  QTest::newRow("typed text, focus in Memo1") << true << "Memo1";
  QTest::newRow("typed text, focus in Memo2") << true << "Memo2";
}

void TestPlainEditing::wordWrap() {
  QFETCH(bool, typed);
  QFETCH(QString, focus);

  // The first line is 500 characters long, to be wider than the area, so switching the wrap
  // changes how it is laid out.
  w->documentArea()->model()->loadText(QStringLiteral("word ").repeated(100) +
                                       QStringLiteral("\nsecond line"));
  if (typed)
    QTest::keyClicks(w->documentArea(), QStringLiteral("typed "));
  // Read after the typing, so the comparisons below hold wherever in the text "typed " went.
  const QString text = w->documentArea()->model()->text();
  // Gives the switch a caret and a selection away from the start, which it is then expected to
  // clear.
  select(w->documentArea(), 3, 8);
  areaNamed(focus)->setFocus(Qt::MouseFocusReason);
  const QFont font = w->documentArea()->font();
  QVERIFY(w->action("mnuWordWrap")->isChecked());
  QVERIFY(w->documentArea()->wordWrap());

  // Wrap starts switched on, as checked above, so the first press turns it off and the second
  // turns it on again.
  for (bool wrapped : {false, true}) {
    qmtest::press(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);

    QCOMPARE(w->action("mnuWordWrap")->isChecked(), wrapped);
    QCOMPARE(w->documentArea()->wordWrap(), wrapped);
    QCOMPARE(w->documentArea()->model()->text(), text);
    // Switching the wrap neither sets nor clears the modified mark: it stays as the typing, or its
    // absence, left it.
    QCOMPARE(w->documentArea()->model()->isModified(), typed);
    QCOMPARE(w->documentArea()->font(), font);
    QCOMPARE(QApplication::focusWidget(), areaNamed(focus));
    QCOMPARE(w->documentArea()->textCursor().position(), 0);
    QVERIFY(!w->documentArea()->textCursor().hasSelection());
    QCOMPARE(w->documentArea()->verticalScrollBar()->value(), 0);
    QCOMPARE(w->documentArea()->horizontalScrollBar()->value(), 0);
    QVERIFY(!w->documentArea()->horizontalScrollBar()->isVisible());

    // The undo step is gone with the switch.
    qmtest::press(Qt::Key_Z, Qt::ControlModifier);
    // In the typed rows a surviving undo step would take "typed " out again and the texts would
    // differ.
    QCOMPARE(w->documentArea()->model()->text(), text);
  }
}

void TestPlainEditing::wordWrapOffScrollsSideways() {
  w->documentArea()->model()->loadText(QStringLiteral("word ").repeated(100));
  qmtest::press(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
  QVERIFY(!w->documentArea()->wordWrap());

  qmtest::press(Qt::Key_End);

  // End moves the caret to the far end of the 500 characters and the view follows it sideways,
  // although no scroll bar is shown.
  QVERIFY(w->documentArea()->horizontalScrollBar()->value() > 0);
  QVERIFY(!w->documentArea()->horizontalScrollBar()->isVisible());
  QCOMPARE(w->documentArea()->document()->blockCount(), 1);
}

void TestPlainEditing::fontConfirmed() {
  const QFont memo1Font = w->documentArea()->font();
  // QFontInfo names the family really used, which can differ from the one the QFont asks for. The
  // search below must avoid that one, or the change of family would prove nothing.
  const QString shownFamily = QFontInfo(memo1Font).family();
  QString family;
  for (const QString& candidate : QFontDatabase::families()) {
    // The family has to offer "Bold Italic" under exactly that name, and be scalable so that size
    // 20 is available.
    if (candidate != shownFamily && QFontDatabase::isSmoothlyScalable(candidate) &&
        QFontDatabase::styles(candidate).contains(QStringLiteral("Bold Italic"))) {
      family = candidate;
      break;
    }
  }
  QVERIFY2(!family.isEmpty(), "a second scalable family with bold italic is needed");
  const QFont memo2Font = w->topHoldingArea()->font();
  const QFont memo3Font = w->bottomHoldingArea()->font();
  const QFont windowFont = w->window.font();
  const QColor holdingColor = textColorOf(w->topHoldingArea());
  const QColor red(Qt::red);

  // The focus in a holding area: the command still sets Memo1's font.
  w->topHoldingArea()->setFocus(Qt::MouseFocusReason);
  QVERIFY(openFontDialog([&](qm::FontDialog* dialog) {
    // It opens on Memo1's font and text colour.
    QCOMPARE(dialog->currentFont().family(), shownFamily);
    QCOMPARE(dialog->currentFont().pointSize(), QFontInfo(memo1Font).pointSize());
    QCOMPARE(dialog->colorBox()->currentData().value<QColor>(), textColorOf(w->documentArea()));
    QVERIFY(!dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply));

    QFont chosen(family);
    chosen.setPointSize(20);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    dialog->setCurrentFont(chosen);
    // A QFont carries no colour, so the colour is chosen separately in the dialog's own box.
    chooseColor(dialog, red);
    clickOk(dialog);
  }));

  const QFont font = w->documentArea()->font();
  // Checks the font in use rather than the one asked for, so a silent substitution fails here.
  QCOMPARE(QFontInfo(font).family(), family);
  QCOMPARE(QFontInfo(font).pointSize(), 20);
  QVERIFY(font.bold());
  QVERIFY(font.italic());
  QVERIFY(font.underline());
  QVERIFY(font.strikeOut());
  QCOMPARE(textColorOf(w->documentArea()), red);

  // Only Memo1 changes, and in font alone: no area changes its height.
  QCOMPARE(w->topHoldingArea()->font(), memo2Font);
  QCOMPARE(w->bottomHoldingArea()->font(), memo3Font);
  QCOMPARE(w->window.font(), windowFont);
  QCOMPARE(textColorOf(w->topHoldingArea()), holdingColor);
  QCOMPARE(textColorOf(w->bottomHoldingArea()), holdingColor);
  QCOMPARE(w->topHoldingArea()->height(), 25);
  QCOMPARE(w->bottomHoldingArea()->height(), 26);
  // QRect::bottom() is top plus height minus 1, the last row inside. An area at 0 with height 100
  // ends at 99 and the next starts at 100, so this demands neither a gap nor an overlap.
  QCOMPARE(w->documentArea()->geometry().bottom(), w->bottomHoldingArea()->geometry().top() - 1);

  // The next time it opens on the confirmed font; cancelling keeps it.
  QVERIFY(openFontDialog([&](qm::FontDialog* dialog) {
    const QFont shown = dialog->currentFont();
    QCOMPARE(shown.family(), family);
    QCOMPARE(shown.pointSize(), 20);
    QVERIFY(shown.bold());
    QVERIFY(shown.italic());
    QVERIFY(shown.underline());
    QVERIFY(shown.strikeOut());
    QCOMPARE(dialog->colorBox()->currentData().value<QColor>(), red);
    // Changes something before Escape, so that cancelling has a choice to throw away; red must
    // still be there afterwards.
    chooseColor(dialog, QColor(Qt::blue));
    QTest::keyClick(dialog, Qt::Key_Escape);
  }));

  QCOMPARE(w->documentArea()->font(), font);
  QCOMPARE(textColorOf(w->documentArea()), red);
}

void TestPlainEditing::fontCancelled() {
  const QFont font = w->documentArea()->font();
  const QColor color = textColorOf(w->documentArea());

  QVERIFY(openFontDialog([](qm::FontDialog* dialog) {
    QFont other = dialog->currentFont();
    other.setPointSize(30);
    other.setItalic(true);
    dialog->setCurrentFont(other);
    chooseColor(dialog, QColor(Qt::green));
    QTest::keyClick(dialog, Qt::Key_Escape);
  }));
  QCOMPARE(w->documentArea()->font(), font);
  QCOMPARE(textColorOf(w->documentArea()), color);

  // Confirming what the dialog shows gives back the very same height.
  QVERIFY(openFontDialog([](qm::FontDialog* dialog) { clickOk(dialog); }));
  // The dialog shows the size in points while this compares pixels, so a conversion that rounds
  // would show: at 96 dots per inch, 15 pixels are 11.25 points, and 11 points come back as about
  // 14.7 pixels.
  QCOMPARE(w->documentArea()->font().pixelSize(), font.pixelSize());
  QCOMPARE(QFontInfo(w->documentArea()->font()).family(), QFontInfo(font).family());
  QVERIFY(!w->documentArea()->font().bold());
  QVERIFY(!w->documentArea()->font().italic());
  QCOMPARE(textColorOf(w->documentArea()), color);
}

// A face chosen alone in the list, by typing its name there, keeps the
// weight and slant of the style shown before, whatever the face calls it.
void TestPlainEditing::fontFaceKeepsTheStyle_data() {
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<QString>("typed"); // into the face list
  QTest::addColumn<int>("downs");     // then Down to the next face, then Return
  QTest::addColumn<QString>("face");

  // Its upright style is "Book", listed after "Oblique".
  QTest::newRow("upright, to a face with no Regular")
      << false << false << "DejaVu Sans Mono" << 0 << "DejaVu Sans Mono";
  // Listed first: "Condensed Italic".
  QTest::newRow("upright, to a face listing an italic first")
      << false << false << "DejaVu Serif" << 0 << "DejaVu Serif";
  // One Down from "DejaVu Sans Mono" has to land on "DejaVu Serif", so this row relies on the two
  // being neighbours in the list. The style must survive two changes of face in a row.
  QTest::newRow("upright, through two faces")
      << false << false << "DejaVu Sans Mono" << 1 << "DejaVu Serif";
  QTest::newRow("bold italic, to a face whose slant is Oblique")
      << true << true << "DejaVu Sans Mono" << 0 << "DejaVu Sans Mono";
  QTest::newRow("bold, to a face with no Regular")
      << true << false << "DejaVu Sans Mono" << 0 << "DejaVu Sans Mono";
}

void TestPlainEditing::fontFaceKeepsTheStyle() {
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(QString, typed);
  QFETCH(int, downs);
  QFETCH(QString, face);
  QVERIFY2(QFontDatabase::families().contains(face),
           qPrintable(face + QStringLiteral(" is needed")));

  // The dialog opens on Memo1's font, so confirming a styled font first makes the second opening
  // start from that weight and slant.
  if (bold || italic) {
    // First a face that has the style.
    QVERIFY(openFontDialog([&](qm::FontDialog* dialog) {
      QFont styled(QStringLiteral("DejaVu Serif"), dialog->currentFont().pointSize());
      styled.setBold(bold);
      styled.setItalic(italic);
      dialog->setCurrentFont(styled);
      clickOk(dialog);
    }));
    // Without this, a style lost here would look like one lost by the change of face below.
    QCOMPARE(w->documentArea()->font().bold(), bold);
    QCOMPARE(w->documentArea()->font().italic(), italic);
  }

  QVERIFY(openFontDialog([&](qm::FontDialog* dialog) {
    // Alt+F moves to the face list (the dialog keeps the focus where it
    // was last time).
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QTest::keyClick(dialog->focusWidget(), Qt::Key_F, Qt::AltModifier);
    // Asked for again because Alt+F has just moved the focus; the widget that took the key is not
    // the list.
    QWidget* faces = dialog->focusWidget();
    QVERIFY(qobject_cast<QAbstractItemView*>(faces));
    // The list's own search as one types collects the letters into a name and moves to the
    // matching face.
    QTest::keyClicks(faces, typed);
    for (int i = 0; i < downs; ++i)
      QTest::keyClick(faces, Qt::Key_Down);
    // Return in the list confirms the dialog, so no click on OK follows.
    QTest::keyClick(faces, Qt::Key_Return);
  }));

  const QFont font = w->documentArea()->font();
  QCOMPARE(QFontInfo(font).family(), face);
  QCOMPARE(font.bold(), bold);
  QCOMPARE(font.italic(), italic);
}

// Ctrl+Alt+F, then `answer` on the font dialog that comes up.
bool TestPlainEditing::openFontDialog(const std::function<void(qm::FontDialog*)>& answer) {
  return qmtest::pressAnswering(&w->window, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier,
                                [&answer](QDialog* modal) {
                                  auto* dialog = qobject_cast<qm::FontDialog*>(modal);
                                  // Leaves only the lambda, so the answer is not run on a dialog
                                  // of another kind.
                                  QVERIFY(dialog);
                                  answer(dialog);
                                });
}

QTEST_MAIN(TestPlainEditing)
#include "tst_plainediting.moc"
