// The keyboard after every dialog and box of the window: the window is
// active again with no window manager to do it (the offscreen platform has
// none), the text area that had the focus has it (the window itself when
// that area is now hidden), no popup of the dialog is left open, the first
// key typed goes to that area and a shortcut works at once. And the file
// dialogs' file-name box, typed into key by key with its completion list
// shown, does on Return what the user means.

#include "document/document.h"
#include "platform/filedialog.h"
#include "platform/modaldialog.h"
#include "platform/textarea.h"
#include "support/dialogscript.h"
#include "support/files.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using Qt::StringLiterals::operator""_s;

namespace {

// Where the window system sends a key: to an open popup (the completion
// list of a file-name box takes the keys while it is shown), else to the
// widget with the focus.
QWidget* keyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->focusWidget() ? popup->focusWidget() : popup;
  return QApplication::focusWidget();
}

void pressKeys(const QString& keys) {
  for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts)) {
    const QKeyCombination combination = QKeySequence::fromString(key)[0];
    QWidget* target = keyTarget();
    QVERIFY2(target, qPrintable(u"nothing takes "_s + key));
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
  }
}

// Types into whatever takes the keys, one key at a time, as a person does.
void typeKeys(const QString& text) {
  for (const QChar c : text) {
    QWidget* target = keyTarget();
    QVERIFY(target);
    QTest::keyClick(target, c.toLatin1());
  }
}

// Qt lists a folder in the background; a person reads the list before
// typing, and the completion list can only offer what is listed.
bool waitForListing(QWidget* fileDialog) {
  auto* list = fileDialog->findChild<QAbstractItemView*>(u"listView"_s);
  return list && QTest::qWaitFor([list] {
           return list->model()->rowCount(list->rootIndex()) >= 4; // a.txt bx.txt by.txt sub
         });
}

QString visiblePopup() {
  QWidget* popup = QApplication::activePopupWidget();
  return popup ? QString::fromLatin1(popup->metaObject()->className()) : QString();
}

} // namespace

class TestDialogFocus : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void focusComesBack_data();
  void focusComesBack();
  void hiddenAreaLeavesTheFocusToTheWindow();
  void leftoverPopupIsClosed();
  void returnInFileNameBox_data();
  void returnInFileNameBox();
  void folderSelectedOnTheWayIsNotTaken();

private:
  QString path(const QString& name) const { return m_dir->filePath(name); }
  void addSteps(DialogScript& script, const QString& steps);
  void checkKeyboardIsBack(TQuillmark& window, QWidget* area);

  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_savedCurrent;
};

// One folder for the whole run: a file dialog opens on the folder the last
// one was in, for as long as the program runs.
void TestDialogFocus::initTestCase() {
  QApplication::setQuitOnLastWindowClosed(false);
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  QVERIFY(QDir(m_dir->path()).mkpath(u"sub/deeper"_s));
  m_savedCurrent = QDir::currentPath();
  QVERIFY(QDir::setCurrent(m_dir->path()));
}

// The fixture's files, as a case before may have changed them.
void TestDialogFocus::init() {
  QVERIFY(qmtest::putFile(path(u"a.txt"_s), "a\r\n"));
  QVERIFY(qmtest::putFile(path(u"bx.txt"_s), "bx"));
  QVERIFY(qmtest::putFile(path(u"by.txt"_s), "by"));
  QVERIFY(qmtest::putFile(path(u"sub/deeper/c.txt"_s), "c"));
  QFile::remove(path(u"b"_s));
  QFile::remove(path(u"new.txt"_s));
  // A new file dialog opens on the folder the last one was in.
  QFileDialog().setDirectory(m_dir->path());
}

void TestDialogFocus::cleanupTestCase() {
  QDir::setCurrent(m_savedCurrent);
  m_dir.reset();
}

// DialogScript's steps, and font:KEYS for the font dialog.
void TestDialogFocus::addSteps(DialogScript& script, const QString& steps) {
  for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
    if (!step.startsWith(u"font:"_s)) {
      script.add(step);
      continue;
    }
    script.add(step, [keys = step.mid(5)](QWidget* dialog) {
      if (dialog->objectName() != u"FontDialog1"_s)
        return u"expected the font dialog"_s;
      pressKeys(keys);
      return QString();
    });
  }
}

// The window active, the area focused with nothing left open; the first key
// typed lands in the area, and a shortcut (word wrap) works at once.
void TestDialogFocus::checkKeyboardIsBack(TQuillmark& window, QWidget* area) {
  QCOMPARE(visiblePopup(), QString());
  QTRY_COMPARE(QApplication::activeWindow(), &window);
  QCOMPARE(QApplication::focusWidget(), area);

  auto* text = qobject_cast<qm::TextArea*>(area);
  if (text) {
    QString expected = text->model()->text();
    expected.insert(text->textCursor().position(), u'Z');
    typeKeys(u"Z"_s);
    QCOMPARE(text->model()->text(), expected);
  }
  const bool wrapped = qmtest::action(&window, "mnuWordWrap")->isChecked();
  pressKeys(u"Ctrl+Alt+W"_s);
  QCOMPARE(qmtest::action(&window, "mnuWordWrap")->isChecked(), !wrapped);
}

void TestDialogFocus::focusComesBack_data() {
  QTest::addColumn<QString>("area");
  QTest::addColumn<bool>("modified");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("steps");

  QTest::newRow("question, Esc") << "Memo1" << true << "Ctrl+O"
                                 << "ask:Esc";
  QTest::newRow("question, close box") << "Memo2" << true << "Ctrl+O"
                                       << "ask:close";
  QTest::newRow("question No, open dialog cancelled") << "Memo3" << true << "Ctrl+O"
                                                      << "ask:N open:cancel";
  QTest::newRow("question No, file opened") << "Memo2" << true << "Ctrl+O"
                                            << "ask:N open:a.txt";
  QTest::newRow("question Yes, save dialog, then open dialog") << "Memo1" << true << "Ctrl+O"
                                                               << "ask:Y save:new.txt open:a.txt";
  QTest::newRow("open dialog alone") << "Memo1" << false << "Ctrl+O"
                                     << "open:a.txt";
  QTest::newRow("save dialog alone") << "Memo3" << false << "Shift+Ctrl+S"
                                     << "save:new.txt";
  QTest::newRow("save dialog, Esc") << "Memo1" << true << "Ctrl+S"
                                    << "save:cancel";
  QTest::newRow("error box") << "Memo2" << false << "Shift+Ctrl+S"
                             << "save:missing/new.txt error";
  QTest::newRow("open fails: error box") << "Memo1" << false << "Ctrl+O"
                                         << "open:a.txt!gone error";
  QTest::newRow("font dialog, Esc") << "Memo1" << false << "Ctrl+Alt+F"
                                    << "font:Esc";
  QTest::newRow("font dialog, OK") << "Memo3" << false << "Ctrl+Alt+F"
                                   << "font:Return";
  QTest::newRow("progress dialog, Open cancelled") << "Memo2" << false << "Ctrl+O"
                                                   << "open:big.txt progress:Esc";
  QTest::newRow("progress dialog, Open finished") << "Memo1" << false << "Ctrl+O"
                                                  << "open:big.txt progress:wait";
}

void TestDialogFocus::focusComesBack() {
  QFETCH(QString, area);
  QFETCH(bool, modified);
  QFETCH(QString, keys);
  QFETCH(QString, steps);

  ShownWindow shown;
  TQuillmark& window = shown.window;
  if (modified)
    QTest::keyClicks(qmtest::documentArea(&window), u"typed"_s);
  qm::TextArea* focused = qmtest::area(&window, area);
  focused->setFocus(Qt::MouseFocusReason);
  if (steps.contains(u"big.txt"_s)) {
    // Long enough to load for the progress dialog, shown at once, to be
    // answered before the end.
    QVERIFY(qmtest::putFile(path(u"big.txt"_s),
                            QByteArray("\x93\xFA\x96\x7B [[link]]\r\n").repeated(200000)));
    window.setBusyDelays({0, 0});
  }

  DialogScript script(m_dir->path());
  addSteps(script, steps);
  pressKeys(keys);
  QCOMPARE(script.problems().join(u" / "_s), QString());

  checkKeyboardIsBack(window, focused);
}

// The area that had the focus went out of sight while the box was up: the
// window keeps the focus, as when an area is hidden, and shortcuts work.
void TestDialogFocus::hiddenAreaLeavesTheFocusToTheWindow() {
  ShownWindow shown;
  TQuillmark& window = shown.window;
  QTest::keyClicks(qmtest::documentArea(&window), u"typed"_s);
  qmtest::topHoldingArea(&window)->setFocus(Qt::MouseFocusReason);

  DialogScript script;
  script.add(u"hide Memo2, then Esc"_s, [&window](QWidget* box) {
    qmtest::trigger(&window, "mnuExShow2");
    QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    return QString();
  });
  pressKeys(u"Ctrl+O"_s);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QVERIFY(!qmtest::topHoldingArea(&window)->isVisible());

  checkKeyboardIsBack(window, &window);
}

// Qt's own file dialog, typed into until its completion list shows, accepts
// on Return from inside the list's key handling and leaves the list open
// over the window, holding the keyboard. Run through execModal(), the list
// is closed and the keyboard goes back to the window.
void TestDialogFocus::leftoverPopupIsClosed() {
  QWidget window;
  auto* edit = new QPlainTextEdit(&window);
  (new QVBoxLayout(&window))->addWidget(edit);
  QVERIFY(qmtest::showActive(&window));
  edit->setFocus();

  QFileDialog dialog(&window);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  bool leftOpen = false;
  DialogScript script;
  script.add(u"type a name, Return"_s, [&](QWidget*) {
    if (!waitForListing(&dialog))
      return u"the folder was not listed"_s;
    typeKeys(u"a.txt"_s);
    if (visiblePopup().isEmpty())
      return u"the completion list did not show"_s;
    pressKeys(u"Return"_s);
    leftOpen = dialog.isHidden() && !visiblePopup().isEmpty();
    return QString();
  });

  QCOMPARE(qm::execModal(&dialog), int(QDialog::Accepted));
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(dialog.selectedFiles(), QStringList{path(u"a.txt"_s)});
  QVERIFY2(leftOpen, "Qt's dialog closed its completion list itself");
  QCOMPARE(visiblePopup(), QString());
  QTRY_COMPARE(QApplication::activeWindow(), &window);
  QCOMPARE(QApplication::focusWidget(), edit);
}

void TestDialogFocus::returnInFileNameBox_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("typed");    // into the file-name box, key by key
  QTest::addColumn<QString>("thenKeys"); // pressed after typing
  // The box's text if the dialog stays open; %h: the entry highlighted in
  // the completion list just before the last key.
  QTest::addColumn<QString>("boxAfter");
  QTest::addColumn<QString>("typedNext"); // then typed over it before a last Return
  QTest::addColumn<QString>("caption");   // the document path afterwards
  QTest::addColumn<QString>("saved");     // the file Save As wrote, if any

  const QString closed = u"<closed>"_s;
  // %d: the fixture folder.
  QTest::newRow("open: a full path, the list shown") << "Ctrl+O"
                                                     << "%d/a.txt"
                                                     << "Return" << closed << ""
                                                     << "a.txt"
                                                     << "";
  QTest::newRow("open: a name, the list shown") << "Ctrl+O"
                                                << "a.txt"
                                                << "Return" << closed << ""
                                                << "a.txt"
                                                << "";
  QTest::newRow("open: a path through folders") << "Ctrl+O"
                                                << "%d/sub/deeper/c.txt"
                                                << "Return" << closed << ""
                                                << "sub/deeper/c.txt"
                                                << "";
  QTest::newRow("open: moved into the list, Return takes the name, Return again opens it")
      << "Ctrl+O"
      << "%d/b"
      << "Down Return"
      << "%h"
      << ""
      << "%h"
      << "";
  QTest::newRow("open: a folder's name goes into the folder") << "Ctrl+O"
                                                              << "%d/sub"
                                                              << "Return"
                                                              << ""
                                                              << "deeper/c.txt"
                                                              << "sub/deeper/c.txt"
                                                              << "";
  QTest::newRow("save: a new name, the list showing longer ones") << "Shift+Ctrl+S"
                                                                  << "%d/b"
                                                                  << "Return" << closed << ""
                                                                  << ""
                                                                  << "b";
}

void TestDialogFocus::returnInFileNameBox() {
  QFETCH(QString, keys);
  QFETCH(QString, typed);
  QFETCH(QString, thenKeys);
  QFETCH(QString, boxAfter);
  QFETCH(QString, typedNext);
  QFETCH(QString, caption);
  QFETCH(QString, saved);
  typed.replace(u"%d"_s, m_dir->path());
  boxAfter.replace(u"%d"_s, m_dir->path());

  ShownWindow shown;
  TQuillmark& window = shown.window;
  qmtest::documentArea(&window)->setFocus(Qt::MouseFocusReason);
  DialogScript script;
  QString shownAfter = u"<closed>"_s;
  QString highlighted;
  script.add(u"type, Return"_s, [&](QWidget* dialog) {
    auto* fileDialog = qobject_cast<qm::FileDialog*>(dialog);
    if (!fileDialog)
      return u"expected a file dialog"_s;
    if (QApplication::focusWidget() != fileDialog->fileNameBox())
      return u"the file-name box has no focus"_s;
    if (!waitForListing(dialog))
      return u"the folder was not listed"_s;
    pressKeys(u"Ctrl+A"_s);
    typeKeys(typed);
    if (visiblePopup().isEmpty())
      return u"the completion list did not show"_s;
    QStringList pressed = thenKeys.split(u' ');
    const QString last = pressed.takeLast();
    pressKeys(pressed.join(u' '));
    highlighted = fileDialog->completionList()->currentIndex().data().toString();
    pressKeys(last);
    // Closed at once, whether the dialog closed or not.
    if (!visiblePopup().isEmpty())
      return u"the completion list outlives Return"_s;
    if (dialog->isVisible()) {
      shownAfter = fileDialog->fileNameBox()->text();
      if (!typedNext.isEmpty()) {
        pressKeys(u"Ctrl+A"_s);
        typeKeys(typedNext);
      }
      pressKeys(u"Return"_s);
    }
    return QString();
  });
  pressKeys(keys);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  if (boxAfter.contains(u"%h"_s))
    QVERIFY(!highlighted.isEmpty());
  QCOMPARE(shownAfter, boxAfter.replace(u"%h"_s, highlighted));
  caption.replace(u"%h"_s, highlighted);
  QCOMPARE(window.windowTitle(),
           caption.isEmpty() ? u"WIKIPEDIA The Free Encyclopedia"_s : path(caption));
  if (!saved.isEmpty())
    QCOMPARE(qmtest::fileContents(path(saved)), QByteArray());
  checkKeyboardIsBack(window, qmtest::documentArea(&window));
}

// Typing a path into Qt's dialog selects in its list each folder the path
// passes through; at a person's pace one such row can stay selected out of
// sight (here the shown folder's own row, in the folder above), depending
// on when Qt's background listing comes in. That cannot be timed here, so
// the row is selected as Qt leaves it. The dialog would take that folder
// over the typed name, go into it and empty the box; it opens the file.
void TestDialogFocus::folderSelectedOnTheWayIsNotTaken() {
  ShownWindow shown;
  TQuillmark& window = shown.window;
  DialogScript script;
  script.add(u"type a path, Return"_s, [&](QWidget* dialog) {
    auto* fileDialog = qobject_cast<qm::FileDialog*>(dialog);
    if (!fileDialog || !waitForListing(dialog))
      return u"expected the open dialog on the fixture folder"_s;
    pressKeys(u"Ctrl+A"_s);
    typeKeys(path(u"a.txt"_s));
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* list = dialog->findChild<QAbstractItemView*>(u"listView"_s);
    list->selectionModel()->select(model->index(m_dir->path()),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    pressKeys(u"Return"_s);
    return QString();
  });
  pressKeys(u"Ctrl+O"_s);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(window.windowTitle(), path(u"a.txt"_s));
  checkKeyboardIsBack(window, qmtest::documentArea(&window));
}

QTEST_MAIN(TestDialogFocus)
#include "tst_dialogfocus.moc"
