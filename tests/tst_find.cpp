// Find and replace as a person uses it: the keys that open the dialog and
// search from every area, the dialog's buttons by their access keys, and
// what searching and replacing do to Memo1.

#include "support/actions.h"
#include "support/bytes.h"
#include "support/shownwindow.h"
#include "window/finddialog.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace {

// Looked up anew at each call by class and object name. The result is null while the window has no
// such child, so a test waiting for the first opening checks the pointer as well.
qm::FindDialog* findDialog(TQuillmark& window) {
  return window.findChild<qm::FindDialog*>(QStringLiteral("FindDialog1"));
}

QString focusedName() {
  QWidget* w = QApplication::focusWidget();
  // Empty while no widget has the focus, as can happen when one window hands over to another, so
  // the function can be polled with QTRY_COMPARE.
  return w ? w->objectName() : QString();
}

// Ctrl+F from Memo1 and `text` typed into the search box.
void startSearch(ShownWindow& shown, const QString& text) {
  shown.key(Qt::Key_F, Qt::ControlModifier);
  // The dialog becomes active only after events have been handled. Typing before its box has the
  // focus would send the text elsewhere, possibly into the document.
  QTRY_COMPARE(focusedName(), QStringLiteral("findText"));
  shown.type(text);
}

// Presses an access key of the dialog; buttons and boxes act on it after a
// short animation.
void pressAccessKey(ShownWindow& shown, Qt::Key key) {
  // Returns before the effect is sure to be there, so the callers wait for it with a QTRY_ macro
  // instead of checking at once.
  shown.key(key, Qt::AltModifier);
}

// The dialog's option boxes by their access keys.
QString optionNamed(QChar accessKey) {
  // Turns the letters in a row's options column into object names. The rows use only C, W and R.
  switch (accessKey.unicode()) {
  case u'C':
    return QStringLiteral("caseSensitive");
  case u'W':
    return QStringLiteral("ignoreWidth");
  case u'R':
    return QStringLiteral("regex");
  }
  return QString();
}

qm::TextArea::Range selection(const TQuillmark& window) {
  // The ends are offsets into Memo1's text. They are equal when nothing is selected, and then give
  // the caret.
  return qmtest::documentArea(&window)->selectedRange();
}

} // namespace

// Each test makes its own ShownWindow, so document, dialog and last search start fresh for every
// row. The clipboard belongs to the application and outlives them, so the test that checks it sets
// it first.
class FindTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void keysReachTheSearchFromEveryArea_data();
  void keysReachTheSearchFromEveryArea();
  void menuKeysKeepTheirCommandsInTheDialog_data();
  void menuKeysKeepTheirCommandsInTheDialog();
  void editingKeysEditTheDialogsBoxes_data();
  void editingKeysEditTheDialogsBoxes();
  void findSelectsMatchesAndWrapsOnce();
  void closingGoesBackToTheMatch();
  void selectionSeedsTheSearch_data();
  void selectionSeedsTheSearch();
  void notesInTheDialog_data();
  void notesInTheDialog();
  void onlyTheDocumentIsSearched();
  void replaceAllIsOneUndoableStep_data();
  void replaceAllIsOneUndoableStep();
  void replaceReplacesTheMatchAndFindsTheNext();
  void searchSeesEditsMadeSinceTheLastOne_data();
  void searchSeesEditsMadeSinceTheLastOne();
  void replacementNamingAMissingGroupChangesNothing();
};

void FindTest::keysReachTheSearchFromEveryArea_data() {
  QTest::addColumn<QString>("area");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  // Three areas with four keys each give twelve rows. Key and modifiers travel as int and are cast
  // back in the test.
  for (const char* area : {"Memo1", "Memo2", "Memo3"}) {
    const QString a = QLatin1String(area);
    QTest::addRow("Ctrl+F in %s", area) << a << int(Qt::Key_F) << int(Qt::ControlModifier);
    QTest::addRow("Ctrl+H in %s", area) << a << int(Qt::Key_H) << int(Qt::ControlModifier);
    QTest::addRow("F3 in %s", area) << a << int(Qt::Key_F3) << int(Qt::NoModifier);
    QTest::addRow("Shift+F3 in %s", area) << a << int(Qt::Key_F3) << int(Qt::ShiftModifier);
  }
}

// Ctrl+F and Ctrl+H open the dialog in their boxes; F3 and Shift+F3 search
// Memo1 with what the dialog was last given, the dialog closed.
void FindTest::keysReachTheSearchFromEveryArea() {
  QFETCH(QString, area);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  ShownWindow shown;
  TQuillmark& w = shown.window;
  // The caret stands at 8, right before the middle "two". The words "two" begin at 0, 8 and 16, so
  // searching forward and backward from there gives different matches.
  shown.setText("two one two one two", 8, 0);
  const bool searching = key == Qt::Key_F3;
  // F3 needs a search text from an earlier use of the dialog. It is only typed here and not
  // searched for, so the caret is still at 8 when F3 is pressed.
  if (searching) {
    startSearch(shown, "two");
    shown.key(Qt::Key_Escape);
    QTRY_VERIFY(!findDialog(w)->isVisible());
    // A widget has the keyboard focus only in the active window, so the main window must be active
    // before the focus is put into one of its areas.
    QVERIFY(qmtest::showActive(&w));
  }
  qm::TextArea* target = shown.area(area);
  target->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), target);
  shown.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  if (!searching) {
    // The dialog may not exist until the key is handled, so the pointer is tested before it is
    // used.
    QTRY_VERIFY(findDialog(w) && findDialog(w)->isActiveWindow());
    QTRY_COMPARE(focusedName(),
                 key == Qt::Key_F ? QStringLiteral("findText") : QStringLiteral("replaceText"));
    // The key was not also taken as typing in the holding area.
    QCOMPARE(shown.topHoldingArea()->model()->text(), QString());
    return;
  }
  const bool forward = modifiers == Qt::NoModifier;
  // Forward, the match starting at the caret counts: 8 to 11. Backward, the match has to lie
  // before the caret: 0 to 3.
  QCOMPARE(selection(w).from, forward ? 8 : 0);
  QCOMPARE(selection(w).to, forward ? 11 : 3);
  // The match is selected in Memo1, but the focus stays in the area where the key was pressed, so
  // the person can go on working there.
  QCOMPARE(QApplication::focusWidget(), target);
  QCOMPARE(shown.documentArea()->model()->text(), QString("two one two one two"));
}

// The keys with which a text box edits itself on this platform.
static bool isEditingKey(const QKeySequence& key) {
  // A standard key can have several bindings, such as Ctrl+C and Ctrl+Insert for copying, and
  // which ones apply depends on the platform. Asking Qt keeps the list right everywhere.
  for (QKeySequence::StandardKey standard :
       {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Undo, QKeySequence::Redo}) {
    if (QKeySequence::keyBindings(standard).contains(key))
      return true;
  }
  return false;
}

void FindTest::menuKeysKeepTheirCommandsInTheDialog_data() {
  QTest::addColumn<QString>("item");
  // This window is never shown; it only supplies the menus. It is gone by the time the rows run,
  // so a row carries the item's object name and the test looks up the action in its own window.
  TQuillmark window;
  for (QAction* menu : window.menuBar()->actions()) {
    for (QAction* item : menu->menu()->actions()) {
      // The rows come from the menus themselves, so a new item with a key is tested without a
      // change here. Items without a key and keys that edit the box are left out.
      if (!item->shortcut().isEmpty() && !isEditingKey(item->shortcut()))
        QTest::newRow(qPrintable(item->shortcut().toString())) << item->objectName();
    }
  }
}

// Every menu item's key but the standard editing keys runs the item with
// the focus in the dialog's search box, and the box does not take the key
// for itself.
void FindTest::menuKeysKeepTheirCommandsInTheDialog() {
  QFETCH(QString, item);
  ShownWindow shown;
  TQuillmark& w = shown.window;
  // The whole word is selected, which gives commands that work on a selection something to act on.
  shown.setText("word", 0, 4);
  startSearch(shown, "abc");
  QAction* action = shown.action(item);
  QVERIFY(action);
  QSignalSpy triggered(action, &QAction::triggered);
  // Commands that ask something are answered no, cancel or close.
  QTimer closer;
  // A modal dialog runs an event loop of its own and would hold up the key press below. The timer
  // still fires inside that loop and rejects the dialog. It keeps repeating, so a second dialog is
  // closed too. The find dialog is not modal and stays open.
  connect(&closer, &QTimer::timeout, [] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      modal->reject();
  });
  closer.start(20);
  const QKeyCombination key = action->shortcut()[0];
  auto* box = findDialog(w)->findChild<QLineEdit*>(QStringLiteral("findText"));
  // The key goes to the search box itself, so the box has the first chance to use it up, which is
  // just what must not happen.
  QTest::keyClick(box, key.key(), key.keyboardModifiers());
  QTRY_COMPARE(triggered.count(), 1);
  // Had the box handled the key as well, its text could have changed although the command ran.
  QCOMPARE(box->text(), QString("abc"));
}

// The standard editing keys in the dialog's boxes edit the box, as in the
// find box of any editor, and leave the document and its selection alone.
void FindTest::editingKeysEditTheDialogsBoxes_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("keys"); // pressed in turn, after "world" is typed
  QTest::addColumn<QString>("text"); // the box's text afterwards
  QTest::addColumn<QString>("clipboard");
  struct Row {
    const char* name;
    const char* keys;
    const char* text;
    const char* clipboard;
  };
  // The clipboard holds "pasted" when the keys start. Rows that copy or cut must replace it with
  // "world", while pasting and plain typing leave it alone. After the undone cut the box has its
  // text back, but the clipboard still holds the cut word.
  const Row rows[] = {
      {"Ctrl+V pastes", "Ctrl+V", "worldpasted", "pasted"},
      {"Shift+Insert pastes", "Shift+Ins", "worldpasted", "pasted"},
      {"Ctrl+A, Ctrl+C copies the box", "Ctrl+A Ctrl+C", "world", "world"},
      {"Ctrl+A, Ctrl+Insert copies the box", "Ctrl+A Ctrl+Ins", "world", "world"},
      {"Ctrl+A, Ctrl+X cuts the box", "Ctrl+A Ctrl+X", "", "world"},
      {"Ctrl+A, Shift+Delete cuts the box", "Ctrl+A Shift+Del", "", "world"},
      {"Ctrl+Z undoes the box's cut", "Ctrl+A Ctrl+X Ctrl+Z", "world", "world"},
      {"Ctrl+A selects the box's text, which typing replaces", "Ctrl+A X", "x", "pasted"},
  };
  // Every row runs in both boxes, since each is a line edit that has to keep the keys for itself.
  for (const char* box : {"findText", "replaceText"}) {
    for (const Row& row : rows)
      QTest::addRow("%s in %s", row.name, box)
          << QString::fromLatin1(box) << QString::fromLatin1(row.keys)
          << QString::fromLatin1(row.text) << QString::fromLatin1(row.clipboard);
  }
}

void FindTest::editingKeysEditTheDialogsBoxes() {
  QFETCH(QString, box);
  QFETCH(QString, keys);
  QFETCH(QString, text);
  QFETCH(QString, clipboard);
  ShownWindow shown;
  TQuillmark& w = shown.window;
  // "hello" is selected in the document, so a Delete, cut or paste that went to Memo1 instead of
  // the box would show in the checks at the end.
  shown.setText("hello world", 0, 5);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  shown.key(box == QStringLiteral("findText") ? Qt::Key_F : Qt::Key_H, Qt::ControlModifier);
  QTRY_COMPARE(focusedName(), box);
  // Removes any text the box was opened with, so that "world" is all it holds before the row's
  // keys.
  shown.key(Qt::Key_Delete);
  shown.type("world");
  for (const QString& key : keys.split(QLatin1Char(' '))) {
    // The names are parsed as key sequences of one key each. A bare "X" has no modifiers and types
    // a small x.
    const QKeyCombination combination = QKeySequence::fromString(key)[0];
    shown.key(combination.key(), combination.keyboardModifiers());
  }
  QCOMPARE(focusedName(), box);
  QCOMPARE(findDialog(w)->findChild<QLineEdit*>(box)->text(), text);
  QCOMPARE(QApplication::clipboard()->text(), clipboard);
  QCOMPARE(shown.documentArea()->model()->text(), QString("hello world"));
  // Ctrl+A in the box must not widen the document's selection, which is still "hello".
  QCOMPARE(selection(w).from, 0);
  QCOMPARE(selection(w).to, 5);
  QVERIFY(!shown.documentArea()->model()->isModified());
}

void FindTest::findSelectsMatchesAndWrapsOnce() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText("猫と犬と猫", 0, 0);
  startSearch(shown, "猫");
  qm::FindDialog* dialog = findDialog(w);
  // The search begins at the caret, so the match at 0 is found first and not passed over.
  shown.key(Qt::Key_Return);
  QCOMPARE(shown.documentArea()->selectedRange().from, qsizetype(0));
  QCOMPARE(shown.documentArea()->selectedText(), QString("猫"));
  shown.key(Qt::Key_Return);
  QCOMPARE(shown.documentArea()->selectedRange().from, qsizetype(4));
  QCOMPARE(shown.documentArea()->selectedText(), QString("猫"));
  // No note appears while the search has not gone past either end of the text.
  QCOMPARE(dialog->note(), QString());
  // Nothing follows the match at 4, so the search goes on from the start, finds 0 again and says
  // so.
  shown.key(Qt::Key_F3);
  QCOMPARE(shown.documentArea()->selectedRange().from, qsizetype(0));
  QVERIFY2(dialog->note().contains(QStringLiteral("先頭から")), qPrintable(dialog->note()));
  // Backward from the match at 0 nothing is left, so the search continues from the end and finds
  // 4.
  shown.key(Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(shown.documentArea()->selectedRange().from, qsizetype(4));
  QVERIFY2(dialog->note().contains(QStringLiteral("末尾から")), qPrintable(dialog->note()));
  QCOMPARE(shown.documentArea()->model()->text(), QString("猫と犬と猫"));
  QVERIFY(!shown.documentArea()->model()->isModified());
  // The dialog keeps the focus through all the searches, so the next key press can search again.
  QCOMPARE(focusedName(), QStringLiteral("findText"));
}

// What a person does under a window manager: find, close, type over the
// match.
void FindTest::closingGoesBackToTheMatch() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText("[[東京]] は首都", 0, 0);
  startSearch(shown, "東京");
  shown.key(Qt::Key_Return);
  shown.key(Qt::Key_Escape);
  QTRY_VERIFY(!findDialog(w)->isVisible());
  // No click is needed: closing the dialog gives the focus back to Memo1 with the match still
  // selected, so the typed word replaces 東京 and leaves the brackets.
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  shown.type("大阪");
  QCOMPARE(shown.documentArea()->model()->text(), QString("[[大阪]] は首都"));
}

void FindTest::selectionSeedsTheSearch_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("expected");
  QTest::newRow("one line") << 0 << 3 << "abc";
  // From 2, three characters are "c", the line break and "d". A selection that crosses a line
  // break is not taken over, so the box stays empty.
  QTest::newRow("two lines") << 2 << 3 << "";
  QTest::newRow("nothing selected") << 1 << 0 << "";
}

void FindTest::selectionSeedsTheSearch() {
  QFETCH(int, from);
  QFETCH(int, length);
  QFETCH(QString, expected);
  ShownWindow shown;
  shown.setText("abc\ndef", from, length);
  shown.key(Qt::Key_F, Qt::ControlModifier);
  QTRY_COMPARE(focusedName(), QStringLiteral("findText"));
  QCOMPARE(findDialog(shown.window)->findText(), expected);
  // Typing replaces what the box was given.
  shown.type("x");
  QCOMPARE(findDialog(shown.window)->findText(), QString("x"));
}

void FindTest::notesInTheDialog_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<bool>("regex");
  QTest::addColumn<QString>("note");
  QTest::newRow("not found") << "abc"
                             << "xyz" << false << "「xyz」は見つかりませんでした。";
  // The test looks for the note's text anywhere in the message, so a row may give just the part
  // that matters.
  QTest::newRow("invalid regular expression") << "abc"
                                              << "(ab" << true << "正規表現が正しくありません";
  // The usual mistakes are said in Japanese, where the mistake is.
  QTest::newRow("missing closing parenthesis")
      << "abc"
      << "(ab" << true << "正規表現が正しくありません（4 文字目）: 閉じかっこ ) がありません";
  // Positions count from 1: the stray parenthesis in "ab)" is character 3. A missing one is
  // reported just past the end, so "(ab" gives 4.
  QTest::newRow("unmatched closing parenthesis")
      << "abc"
      << "ab)" << true
      << "正規表現が正しくありません（3 文字目）: 閉じかっこ ) に対応する開きかっこ ( がありません";
  QTest::newRow("missing ] of a class")
      << "abc"
      << "[ab" << true
      << "正規表現が正しくありません（4 文字目）: 文字クラスの閉じかっこ ] がありません";
  QTest::newRow("nothing to repeat") << "abc"
                                     << "*a" << true
                                     << "正規表現が正しくありません（1 文字目）: "
                                        "繰り返しの記号の前に繰り返せるものがありません";
  // The 28 letters can be split among 25 repeats in millions of ways. The search has to stop and
  // say that it takes too long instead of keeping the person waiting.
  QTest::newRow("runaway regular expression") << QString(28, 'a') + "!"
                                              << "(.*a){25}" << true << "時間がかかりすぎる";
}

// Nothing is selected or changed; the dialog says why, without a sound.
void FindTest::notesInTheDialog() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(bool, regex);
  QFETCH(QString, note);
  ShownWindow shown;
  TQuillmark& w = shown.window;
  // The caret is put at 1 and not at the start, so a failed search that moved it to either end
  // would be noticed.
  shown.setText(text, 1, 0);
  startSearch(shown, pattern);
  if (regex) {
    pressAccessKey(shown, Qt::Key_R);
    // The option must be on before F3, or the pattern would be searched for as plain text.
    QTRY_VERIFY(findDialog(w)->regex());
  }
  shown.key(Qt::Key_F3);
  QVERIFY2(findDialog(w)->note().contains(note), qPrintable(findDialog(w)->note()));
  QCOMPARE(selection(w).from, 1);
  QCOMPARE(selection(w).to, 1);
  QCOMPARE(shown.documentArea()->model()->text(), text);
}

void FindTest::onlyTheDocumentIsSearched() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText("document", 0, 0);
  // The word stands in both holding areas but not in the document, so finding it anywhere would be
  // wrong.
  shown.topHoldingArea()->setPlainText("needle");
  shown.bottomHoldingArea()->setPlainText("needle");
  startSearch(shown, "needle");
  shown.key(Qt::Key_Return);
  QVERIFY(findDialog(w)->note().contains(QStringLiteral("見つかりませんでした")));
  QCOMPARE(shown.topHoldingArea()->textCursor().hasSelection(), false);
  QCOMPARE(shown.bottomHoldingArea()->textCursor().hasSelection(), false);
}

void FindTest::replaceAllIsOneUndoableStep_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("replacement");
  QTest::addColumn<QString>("options"); // access keys of the options to check
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QString>("note");
  QTest::newRow("plain") << "[[東京]] と [[東京]]"
                         << "東京"
                         << "大阪"
                         << ""
                         << "[[大阪]] と [[大阪]]"
                         << "2 件置換しました。";
  // Inserted text is not searched again. Otherwise each "aa" would offer new matches and the
  // replacing would never end; here it stops at three.
  QTest::newRow("replacement holds the search text") << "a-a-a"
                                                     << "a"
                                                     << "aa"
                                                     << ""
                                                     << "aa-aa-aa"
                                                     << "3 件置換しました。";
  // The pattern's .+? takes as little as possible, so each match ends at the first closing
  // brackets. \1 puts back what the group caught, once for each match.
  QTest::newRow("regular expression with a group") << "[[東京]]\n[[大阪]]"
                                                   << "\\[\\[(.+?)\\]\\]"
                                                   << "'''\\1'''"
                                                   << "R"
                                                   << "'''東京'''\n'''大阪'''"
                                                   << "2 件置換しました。";
  // The half-width word has five characters, since its voiced marks stand alone, and the
  // full-width one has three. A match can therefore be longer than the search text, and the whole
  // of it must be replaced.
  QTest::newRow("widths set aside") << "ｶﾞｲﾄﾞ ガイド"
                                    << "ガイド"
                                    << "案内"
                                    << "W"
                                    << "案内 案内"
                                    << "2 件置換しました。";
  // With the case option on, "Wiki" is no match for "wiki" and the count is one.
  QTest::newRow("case kept") << "Wiki wiki"
                             << "wiki"
                             << "x"
                             << "C"
                             << "Wiki x"
                             << "1 件置換しました。";
  // The dot matches a and b but not the character that stands for a raw byte, so two are replaced
  // and the byte is kept.
  QTest::newRow("raw bytes stay") << "a" + esc(0x82) + "b"
                                  << "."
                                  << "-"
                                  << "R"
                                  << "-" + esc(0x82) + "-"
                                  << "2 件置換しました。";
}

void FindTest::replaceAllIsOneUndoableStep() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(QString, replacement);
  QFETCH(QString, options);
  QFETCH(QString, expected);
  QFETCH(QString, note);
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText(text, 0, 0);
  startSearch(shown, pattern);
  for (const QChar option : options) {
    auto* box = findDialog(w)->findChild<QCheckBox*>(optionNamed(option));
    QVERIFY(box);
    pressAccessKey(shown, Qt::Key(option.unicode()));
    // Waits for each box before the next key, so every option is set by the time the replacing
    // starts.
    QTRY_VERIFY(box->isChecked());
  }
  // Pressed with the dialog already open, the key moves the focus to the replacement box and
  // leaves the search text as it is.
  shown.key(Qt::Key_H, Qt::ControlModifier);
  QTRY_COMPARE(focusedName(), QStringLiteral("replaceText"));
  shown.type(replacement);
  pressAccessKey(shown, Qt::Key_A);
  QTRY_COMPARE(shown.documentArea()->model()->text(), expected);
  QCOMPARE(findDialog(w)->note(), note);
  QVERIFY(shown.documentArea()->model()->isModified());
  // One Ctrl+Z in the document, once the dialog is closed, takes it all
  // back (in the dialog's boxes the key undoes the box's own edits); the
  // text still counts as changed, as after any undo.
  shown.key(Qt::Key_Escape);
  QTRY_VERIFY(!findDialog(w)->isVisible());
  QVERIFY(qmtest::showActive(&w));
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  shown.key(Qt::Key_Z, Qt::ControlModifier);
  // All replacements go with a single undo, however many there were.
  QCOMPARE(shown.documentArea()->model()->text(), text);
  QVERIFY(shown.documentArea()->model()->isModified());
}

// A search keeps its copy of the text and mends it where edits touched it;
// whatever was edited after one search, the next sees the text as it is.
void FindTest::searchSeesEditsMadeSinceTheLastOne_data() {
  QTest::addColumn<QStringList>("keys"); // typed in Memo1 after finding "ab"
  // The first "ab" is still selected after the dialog closes, so X replaces it and one match is
  // gone.
  QTest::newRow("typed over the match") << QStringList{"type:X"};
  QTest::newRow("typed at the end") << QStringList{"Ctrl+End", "type: ab a"};
  // Takes the first a and the last b, which breaks the first and last match and leaves "b ab ab"
  // and "a".
  QTest::newRow("deleted at the start and at the end")
      << QStringList{"Ctrl+Home", "Delete", "Ctrl+End", "Backspace"};
  // The undone edit is a change too: the search must not keep the b that was taken back.
  QTest::newRow("typed in two places, the second undone")
      << QStringList{"Ctrl+Home", "type:a", "Ctrl+End", "type:b", "Ctrl+Z"};
  // Backspace at the start of the second line joins the two, giving "ab ab abab", where two
  // matches touch.
  QTest::newRow("a line break deleted between matches")
      << QStringList{"Ctrl+Home", "Down", "Backspace"};
  // The first line is copied without its break and put right after the last "ab", so the end of
  // the text gains three matches at once.
  QTest::newRow("a line copied and pasted at the end")
      << QStringList{"Ctrl+Home", "Shift+End", "Ctrl+C", "Ctrl+End", "Ctrl+V"};
  QTest::newRow("all of it typed over") << QStringList{"Ctrl+A", "type:bab"};
}

void FindTest::searchSeesEditsMadeSinceTheLastOne() {
  QFETCH(QStringList, keys);
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText("ab ab ab\nab", 0, 0);
  startSearch(shown, "ab");
  // This first search makes the copy of the text that the later edits put out of date.
  shown.key(Qt::Key_Return);
  QTRY_COMPARE(selection(w).to, 2);
  shown.key(Qt::Key_Escape);
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  // Ending at the end, with nothing selected to seed the next search.
  DialogScript noDialogs;
  qmtest::runActions(&w, noDialogs, (keys + QStringList{"Ctrl+End"}).join(QStringLiteral("; ")));
  QCOMPARE(noDialogs.problems(), QStringList());
  // Read before replacing, since the expected result is worked out from it.
  const QString edited = shown.documentArea()->model()->text();
  shown.key(Qt::Key_H, Qt::ControlModifier);
  QTRY_COMPARE(focusedName(), QStringLiteral("replaceText"));
  // The search text is kept from the last time, because Ctrl+End left no selection to take its
  // place.
  QCOMPARE(findDialog(w)->findChild<QLineEdit*>(QStringLiteral("findText"))->text(),
           QStringLiteral("ab"));
  shown.type("X");
  pressAccessKey(shown, Qt::Key_A);
  // The expected text comes from QString's own replace on the edited text. It does not depend on
  // the search under test, so a stale copy shows up as a missed or misplaced X.
  QTRY_COMPARE(shown.documentArea()->model()->text(),
               QString(edited).replace(QStringLiteral("ab"), QStringLiteral("X")));
}

void FindTest::replaceReplacesTheMatchAndFindsTheNext() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText("a a a", 0, 0);
  startSearch(shown, "a");
  shown.key(Qt::Key_H, Qt::ControlModifier);
  shown.type("bb");
  // Nothing selected yet: the first press only finds.
  pressAccessKey(shown, Qt::Key_E);
  // The first "a" is selected, from 0 to 1, and the text is unchanged.
  QTRY_COMPARE(selection(w).to, 1);
  QCOMPARE(shown.documentArea()->model()->text(), QString("a a a"));
  QVERIFY(!shown.documentArea()->model()->isModified());
  pressAccessKey(shown, Qt::Key_E);
  QTRY_COMPARE(shown.documentArea()->model()->text(), QString("bb a a"));
  // After "bb" and the space, the next "a" is at 3 in the new text; in the old text it was at 2.
  // The selection must follow the change in length.
  QCOMPARE(selection(w).from, 3);
  QCOMPARE(selection(w).to, 4);
  QVERIFY(shown.documentArea()->model()->isModified());
  shown.key(Qt::Key_Escape);
  QTRY_VERIFY(!findDialog(w)->isVisible());
  QVERIFY(qmtest::showActive(&w));
  QTRY_COMPARE(QApplication::focusWidget(), shown.documentArea());
  shown.key(Qt::Key_Z, Qt::ControlModifier);
  // One undo is enough for a single replacement, which is a step of its own.
  QCOMPARE(shown.documentArea()->model()->text(), QString("a a a"));
}

void FindTest::replacementNamingAMissingGroupChangesNothing() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.setText("ab ab", 0, 0);
  startSearch(shown, "(a)b");
  pressAccessKey(shown, Qt::Key_R);
  QTRY_VERIFY(findDialog(w)->regex());
  shown.key(Qt::Key_H, Qt::ControlModifier);
  // Types \2, but the pattern "(a)b" has only one group.
  shown.type("\\2");
  pressAccessKey(shown, Qt::Key_A);
  QTRY_VERIFY2(findDialog(w)->note().contains(QStringLiteral("\\2 に当たるグループがありません")),
               qPrintable(findDialog(w)->note()));
  // The replacement is refused as a whole: neither match is touched, and the document does not
  // count as changed.
  QCOMPARE(shown.documentArea()->model()->text(), QString("ab ab"));
  QVERIFY(!shown.documentArea()->model()->isModified());
}

QTEST_MAIN(FindTest)
#include "tst_find.moc"
