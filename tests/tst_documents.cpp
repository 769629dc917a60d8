/*
 * Drives the editor window through Open, Save, Save As, Close and Exit by scripted keys and dialog
 * answers, then compares the window and the folder with what is expected. The data functions hold
 * action strings; runActions plays them on a window, while a DialogScript answers the boxes that
 * come up and records them. Around each row init makes a fresh temporary folder with the fixture
 * files and cleanup removes it, so rows share no files. open, save, close, failures and
 * encodingChoices share checkFlow and the columns of addFlowColumns; the other slots look at
 * things those columns cannot express. Script problems are compared before the window's state,
 * because a wrong turn in the script makes the later results meaningless.
 */
#include "format/textfileformat.h"
#include "platform/notice.h"
#include "platform/textarea.h"
#include "support/actions.h"
#include "support/dialogscript.h"
#include "support/files.h"
#include "support/shownwindow.h"
#include "support/specialfiles.h"
#include "support/windowdriver.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <sys/stat.h>
#include <unistd.h>

using namespace qmtest;
using Qt::StringLiterals::operator""_s;

namespace {

// Both the title of a window that has opened nothing and the name of a fixture file. A Save that
// took the title for a file name would overwrite that file, and the folder listing would show it.
const QString kInitialCaption = u"WIKIPEDIA The Free Encyclopedia"_s;

// The fixture folder's files: a.txt, b.txt (日本 with a lone LF) and, to
// tempt Save on a fresh document, a file named like the initial caption.
const QByteArray kA = "a\r\n";
// Four Shift-JIS bytes and one LF, five bytes in all. The rows that set a size limit of 5 or 4
// depend on this length.
const QByteArray kB = "\x93\xFA\x96\x7B\n";
const QByteArray kDecoy = "decoy";

// Turns bytes into printable ASCII, so that folder listings compare as plain strings and a failed
// comparison shows the exact bytes. CR and LF become their escapes and other bytes outside 0x20 to
// 0x7E become two hex digits: 0x93 gives \x93.
QString escaped(const QByteArray& bytes) {
  QString out;
  for (char ch : bytes) {
    // Where char is signed, 0x93 would be negative here and would not print as two hex digits.
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\r')
      out += u"\\r"_s;
    else if (b == '\n')
      out += u"\\n"_s;
    else if (b >= 0x20 && b < 0x7F)
      out += QLatin1Char(ch);
    else
      out += u"\\x"_s + QString::number(b, 16).toUpper().rightJustified(2, u'0');
  }
  // For example x, a, CR, LF comes out as the six characters xa\r\n.
  return out;
}

// One entry of a folder listing: "name: bytes" for a file, "name/" for a
// folder.
QString file(const QString& name, const QByteArray& bytes) {
  return name + u": "_s + escaped(bytes);
}

// Lists what lies directly in the folder, each file with its whole content, without going down
// into subfolders. Hidden entries are included, so a forgotten hidden work file would make a row
// fail. Pipes, sockets and devices are not listed, which is why fileKinds makes its own list.
QStringList listing(const QString& folder) {
  QStringList entries;
  const QDir dir(folder);
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    // isDir follows symbolic links, so a link to a folder is listed as a folder, as "alias/" in
    // dialogPathsThroughLinks.
    if (info.isDir()) {
      entries << info.fileName() + u'/';
      continue;
    }
    entries << file(info.fileName(), fileContents(info.filePath()));
  }
  return entries;
}

// The fixture's files with some replaced ("name: bytes"), removed ("-name")
// or added.
QStringList filesWith(const QStringList& changes = {}) {
  // Keyed by bare file name, so that a change to a name replaces its entry instead of adding a
  // second one.
  QMap<QString, QString> entries{
      {u"WIKIPEDIA The Free Encyclopedia"_s, file(kInitialCaption, kDecoy)},
      {u"a.txt"_s, file(u"a.txt"_s, kA)},
      {u"b.txt"_s, file(u"b.txt"_s, kB)}};
  for (const QString& change : changes) {
    // The key is the part before the first colon and then before the first slash: "b.txt/" has the
    // key b.txt and so puts a folder in the place of that file, while "-b.txt" takes the entry
    // out. Removing a name that is not there does nothing.
    if (change.startsWith(u'-'))
      entries.remove(change.mid(1));
    else
      entries[change.section(u':', 0, 0).section(u'/', 0, 0)] = change;
  }
  QStringList sorted = entries.values();
  // The order must match listing, which sorts by name with case counted. Both put the capital W of
  // the decoy before the lower-case names.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

} // namespace

// A slot with a _data partner runs once for each of its rows, and the members below are set anew
// by init for each run. A new flow row needs only a line in a data function, not a new slot.
class TestDocuments : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void open_data();
  // The bodies of these flow slots are alike; what differs is the data function that Qt Test pairs
  // with the slot by name, whose current row checkFlow fetches.
  void open() { checkFlow(); }
  void save_data();
  void save() { checkFlow(); }
  void close_data();
  void close() { checkFlow(); }
  void failures_data();
  void failures() { checkFlow(); }
  void fileKinds_data();
  void fileKinds();
  void changedOnDisk_data();
  void changedOnDisk();
  void reload_data();
  void reload();
  void fileDialogs();
  void zeroByteCutsTheText_data();
  void zeroByteCutsTheText();
  void noticeLineGoesWithItsNotice();
  void dialogPathsThroughLinks_data();
  void dialogPathsThroughLinks();
  void encodings_data();
  void encodings();
  void encodingChoices_data();
  void encodingChoices();
  void saveTypesShowEncoding();
  void longOpen_data();
  void longOpen();
  void longSave();

private:
  static void addFlowColumns();
  void checkFlow();
  // Needs the folder made by init. The data functions run before init, so they cannot call this
  // and give bare names or the "%d" mark instead.
  QString path(const QString& name) const { return m_dir->filePath(name); }

  // A pointer, so that init can make a new folder for each row and cleanup can choose the moment
  // of its removal.
  std::unique_ptr<QTemporaryDir> m_dir;
  // The working folder from before the row; cleanup goes back to it.
  QString m_savedCurrent;
};

void TestDocuments::initTestCase() {
  // Closing the window must not end the test program.
  QApplication::setQuitOnLastWindowClosed(false);
}

// Runs before every row. A failed check here stops the row before its slot starts, so the slots
// may take the three files for granted.
void TestDocuments::init() {
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  QVERIFY(putFile(path(u"a.txt"_s), kA));
  QVERIFY(putFile(path(u"b.txt"_s), kB));
  QVERIFY(putFile(path(kInitialCaption), kDecoy));
  // Must be read before the folder is changed, or cleanup would go back to the fixture folder
  // itself.
  m_savedCurrent = QDir::currentPath();
  // With the fixture folder as the working folder, a relative name such as the initial caption
  // resolves to the decoy file. That is what lets the listing catch a Save that uses the caption
  // as a path.
  QVERIFY(QDir::setCurrent(m_dir->path()));
}

// Leaves the fixture folder first and then deletes it, so that the process does not stay in a
// folder that no longer exists.
void TestDocuments::cleanup() {
  QDir::setCurrent(m_savedCurrent);
  m_dir.reset();
}

// The order of these columns is the order in which rows stream their seven values, and the names
// must be those that checkFlow fetches. The files column holds the full listing expected
// afterwards, not only the files that changed.
void TestDocuments::addFlowColumns() {
  QTest::addColumn<QString>("actions");
  QTest::addColumn<QString>("caption"); // file name, or empty for the initial caption
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("modified");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QStringList>("errors"); // "%d" stands for the fixture folder
}

// Plays one row on a new window and then compares the problems, the error boxes, the title, the
// text, the modified flag, the visibility and the folder. A slot that needs more files puts them
// there before calling this, as encodingChoices does.
void TestDocuments::checkFlow() {
  QFETCH(QString, actions);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  QFETCH(bool, modified);
  QFETCH(bool, closed);
  QFETCH(QStringList, files);
  QFETCH(QStringList, errors);

  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script(m_dir->path());
  runActions(&window, script, actions);

  // Joined into one string, so that a failure prints the problems themselves and not just their
  // number.
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QStringList shown;
  // Every error box must bear the application's name as its caption. The texts are gathered in
  // order and compared as a list, so an extra, missing or swapped box fails too.
  for (const DialogScript::Box& box : script.shownErrors()) {
    QCOMPARE(box.caption, QCoreApplication::applicationName());
    shown << box.text;
  }
  // The folder's name is known only while the row runs, so the mark is replaced here:
  // "%d/nowhere/c.txt" becomes the full path that the box showed.
  errors.replaceInStrings(u"%d"_s, m_dir->path());
  QCOMPARE(shown, errors);
  // An empty caption cell stands for the initial caption; any other is a file name in the fixture
  // folder, since the title shows the full path.
  QCOMPARE(window.windowTitle(), caption.isEmpty() ? kInitialCaption : path(caption));
  QCOMPARE(qmtest::documentArea(&window)->model()->text(), text);
  QCOMPARE(qmtest::documentArea(&window)->model()->isModified(), modified);
  // A closed window is only hidden here. The object belongs to shownWindow and lives on, so its
  // title and text can still be compared after Close.
  QCOMPARE(!window.isVisible(), closed);
  QCOMPARE(listing(m_dir->path()), files);
}

// A zero byte ends the text that Open reads. Writing the text over that
// file would lose the bytes after it: Save and Save As onto it ask first,
// No by default; Save As to another file does not.
void TestDocuments::zeroByteCutsTheText_data() {
  // Every row goes on from a window that holds "Xab" loaded from z.txt, with the X typed after
  // loading.
  QTest::addColumn<QString>("actions"); // after Ctrl+O open:z.txt; type:X
  QTest::addColumn<int>("questions");
  QTest::addColumn<QByteArray>("z"); // z.txt afterwards
  QTest::addColumn<QString>("c");    // c.txt afterwards, or empty for none

  // The length is given because a zero byte would otherwise end the literal: a, b, zero, c, d, CR,
  // LF. Two bytes are loaded and five are left, the zero itself included, which is the 5 in the
  // notice and in the question.
  const QByteArray cut("ab\0cd\r\n", 7);
  QTest::newRow("Save, Yes writes the text")
      << u"Ctrl+S ask:Y"_s << 1 << QByteArray("Xab") << QString();
  // A declined save must leave all seven bytes, so the row expects the original content and not
  // the two loaded letters.
  QTest::newRow("Save, No leaves the file") << u"Ctrl+S ask:N"_s << 1 << cut << QString();
  QTest::newRow("Save, Return answers No") << u"Ctrl+S ask:Return"_s << 1 << cut << QString();
  QTest::newRow("Save, Esc answers No") << u"Ctrl+S ask:Esc"_s << 1 << cut << QString();
  QTest::newRow("Save, the close box answers No") << u"Ctrl+S ask:close"_s << 1 << cut << QString();
  QTest::newRow("Save As onto the file asks")
      << u"Shift+Ctrl+S save:z.txt ask:N"_s << 1 << cut << QString();
  // z.txt keeps its seven bytes, so nothing is lost and nothing is asked; c.txt gets just the text
  // that was loaded, with the X.
  QTest::newRow("Save As to another file does not ask")
      << u"Shift+Ctrl+S save:c.txt"_s << 0 << cut << u"Xab"_s;
  // After the first save the file holds all that the window holds, so the second has nothing more
  // to lose. The one question expected is the total for both saves, and Y lands after X because
  // the caret stood there.
  QTest::newRow("after Yes, Save asks no more")
      << u"Ctrl+S ask:Y; type:Y; Ctrl+S"_s << 1 << QByteArray("XYab") << QString();
}

// Opens the file in a run of its own, so that the notice can be read before any later action could
// change it. The row's actions then run with the same script, and its questions are counted at the
// end.
void TestDocuments::zeroByteCutsTheText() {
  QFETCH(QString, actions);
  QFETCH(int, questions);
  QFETCH(QByteArray, z);
  QFETCH(QString, c);
  const QByteArray cut("ab\0cd\r\n", 7);
  QVERIFY(putFile(path(u"z.txt"_s), cut));
  TQuillmark window;
  QVERIFY(qmtest::showActive(&window));
  DialogScript script(m_dir->path());
  runActions(&window, script, u"Ctrl+O open:z.txt"_s);
  // Told at once, without a box that would stop the open.
  QCOMPARE(
      qm::currentNotice(&window),
      u"ファイル %1 はゼロのバイトまでを読み込みました (後の 5 バイトは読み込まれていません)"_s.arg(
          path(u"z.txt"_s)));
  runActions(&window, script, u"type:X;"_s + actions);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  // The number is compared before the texts, because the loop below would pass without a check if
  // no question had come.
  QCOMPARE(script.shownQuestions().size(), questions);
  for (const QString& question : script.shownQuestions())
    QCOMPARE(question,
             u"ファイル %1 はゼロのバイトから後の 5 バイトが読み込まれていません。"
             u"保存するとその 5 バイトは失われます。上書きしますか？"_s.arg(path(u"z.txt"_s)));
  // Read as raw bytes, so that the zero byte and what follows it count in the comparison.
  QFile written(path(u"z.txt"_s));
  QVERIFY(written.open(QIODevice::ReadOnly));
  QCOMPARE(written.readAll(), z);
  QFile other(path(u"c.txt"_s));
  // A c.txt that cannot be opened yields an empty string, which is what the rows without a second
  // file expect.
  QCOMPARE(other.open(QIODevice::ReadOnly) ? QString::fromLatin1(other.readAll()) : QString(), c);
  // The title stays with z.txt even after Save As to c.txt.
  QCOMPARE(window.windowTitle(), path(u"z.txt"_s));
}

// The foot line shows only while it says something: once its notice is
// gone, the document area has its designed height again.
void TestDocuments::noticeLineGoesWithItsNotice() {
  QVERIFY(putFile(path(u"z.txt"_s), QByteArray("ab\0cd\r\n", 7)));
  QVERIFY(putFile(path(u"plain.txt"_s), QByteArray("ab\r\n")));
  TQuillmark window;
  QVERIFY(qmtest::showActive(&window));
  // Measured before anything is opened, while no notice has yet taken room from the document area.
  const int designedHeight = qmtest::documentArea(&window)->height();
  DialogScript script(m_dir->path());
  runActions(&window, script, u"Ctrl+O open:z.txt"_s);
  QVERIFY(!qm::currentNotice(&window).isEmpty());
  // The new height may come only with later events, so it is polled for a while instead of read
  // once. The notice text above is there as soon as the open returns.
  QTRY_VERIFY(qmtest::documentArea(&window)->height() < designedHeight);
  // Opening a file without a zero byte is what takes the notice away here; its text must be empty
  // at once and the height follows.
  runActions(&window, script, u"Ctrl+O open:plain.txt"_s);
  QCOMPARE(qm::currentNotice(&window), QString());
  QTRY_COMPARE(qmtest::documentArea(&window)->height(), designedHeight);
  QCOMPARE(script.problems().join(u" / "_s), QString());
}

// A path typed into the file dialogs with ".." after a symbolic link to a
// folder names the file the system names: the parent of the folder the link
// points to, not the folder that holds the link.
void TestDocuments::dialogPathsThroughLinks_data() {
  QTest::addColumn<QString>("actions");
  QTest::addColumn<QString>("caption"); // in the fixture folder
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("files"); // the real folder's, afterwards

  // alias points to real/sub, so alias/../t.txt is real/t.txt with the text REAL. Striking out
  // "alias/.." as text would lead to the t.txt beside the link, which holds DECOY. The title keeps
  // the path as it was typed.
  QTest::newRow("Open") << u"Ctrl+O open:alias/../t.txt"_s << u"alias/../t.txt"_s << u"REAL"_s
                        << QStringList{u"sub/"_s, file(u"t.txt"_s, "REAL")};
  // The path has to resolve in the same way for reading and for writing: the x must reach
  // real/t.txt while the decoy stays.
  QTest::newRow("Open, then Save")
      << u"Ctrl+O open:alias/../t.txt; type:x; Ctrl+S"_s << u"alias/../t.txt"_s << u"xREAL"_s
      << QStringList{u"sub/"_s, file(u"t.txt"_s, "xREAL")};
  // Save As does not give a fresh document a file of its own, so the caption cell is empty and
  // means the initial caption.
  QTest::newRow("Save As") << u"type:new; Shift+Ctrl+S save:alias/../new.txt"_s << QString()
                           << u"new"_s
                           << QStringList{file(u"new.txt"_s, "new"), u"sub/"_s,
                                          file(u"t.txt"_s, "REAL")};
}

void TestDocuments::dialogPathsThroughLinks() {
  QFETCH(QString, actions);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  QFETCH(QStringList, files);
  QDir top(m_dir->path());
  QVERIFY(top.mkpath(u"real/sub"_s));
  // Two files of the same name, one level apart and with different texts, show which way a path
  // was resolved.
  QVERIFY(putFile(top.filePath(u"real/t.txt"_s), "REAL"));
  QVERIFY(putFile(top.filePath(u"t.txt"_s), "DECOY"));
  // The target is relative and counts from the folder that holds the link, so this is real/sub
  // inside the fixture folder.
  QVERIFY(QFile::link(u"real/sub"_s, top.filePath(u"alias"_s)));
  TQuillmark window;
  QVERIFY(qmtest::showActive(&window));
  DialogScript script(m_dir->path());
  runActions(&window, script, actions);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(window.windowTitle(), caption.isEmpty() ? kInitialCaption : path(caption));
  QCOMPARE(qmtest::documentArea(&window)->model()->text(), text);
  // Both folders are listed: the real one for the file that should have been used, the fixture
  // folder for the decoy and for anything created by mistake.
  QCOMPARE(listing(top.filePath(u"real"_s)), files);
  QCOMPARE(listing(m_dir->path()), filesWith({u"alias/"_s, u"real/"_s, file(u"t.txt"_s, "DECOY")}));
}

void TestDocuments::open_data() {
  addFlowColumns();
  const QString b = u"日本\n"_s;

  QTest::newRow("unmodified: no question")
      << u"Ctrl+O open:a.txt; Ctrl+O open:b.txt"_s << u"b.txt"_s << b << false << false
      << filesWith() << QStringList();
  // The caret is at the start after an open, so x typed into "a" gives "xa". Texts are compared
  // with LF line ends, files with the bytes on disk.
  QTest::newRow("Esc keeps the text")
      << u"Ctrl+O open:a.txt; type:x; Ctrl+O ask:Esc"_s << u"a.txt"_s << u"xa\n"_s << true << false
      << filesWith() << QStringList();
  QTest::newRow("No drops the changes")
      << u"Ctrl+O open:a.txt; type:x; Ctrl+O ask:N open:b.txt"_s << u"b.txt"_s << b << false
      << false << filesWith() << QStringList();
  QTest::newRow("Yes saves to the opened file, then opens")
      << u"Ctrl+O open:a.txt; type:x; Ctrl+O ask:Y open:b.txt"_s << u"b.txt"_s << b << false
      << false << filesWith({file(u"a.txt"_s, "xa\r\n")}) << QStringList();
  // A fresh document has no file to save to, so Yes brings up the save dialog before the open
  // dialog.
  QTest::newRow("Yes on a fresh document saves as, then opens")
      << u"type:x; Ctrl+O ask:Y save:c.txt open:b.txt"_s << u"b.txt"_s << b << false << false
      << filesWith({file(u"c.txt"_s, "x")}) << QStringList();
  QTest::newRow("Yes, save as cancelled: open stops")
      << u"type:x; Ctrl+O ask:Y save:cancel"_s << QString() << u"x"_s << true << false
      << filesWith() << QStringList();
  // Shift-JIS has no 한, so the save asks a second question, whether to write a reference in its
  // place. No there ends the save, and the open with it.
  QTest::newRow("Yes, references declined: open stops")
      << u"Ctrl+O open:a.txt; type:한; Ctrl+O ask:Y ask:N"_s << u"a.txt"_s << u"한a\n"_s << true
      << false << filesWith() << QStringList();
  QTest::newRow("Yes, save failed: open stops")
      << u"type:x; Ctrl+O ask:Y save:nowhere/c.txt error"_s << QString() << u"x"_s << true << false
      << filesWith() << QStringList{u"ファイル %d/nowhere/c.txt を作成できません."_s};
  // Answering No does not yet throw the changes away. They go only when another file is loaded, so
  // a cancelled dialog leaves the text modified.
  QTest::newRow("open dialog cancelled")
      << u"Ctrl+O open:a.txt; type:x; Ctrl+O ask:N open:cancel"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith() << QStringList();
  // b.txt is five bytes long, so a limit of 5 must still let it in. The row with limit:4 in
  // failures_data covers the other side.
  QTest::newRow("file exactly at the size limit")
      << u"limit:5; Ctrl+O open:b.txt"_s << u"b.txt"_s << b << false << false << filesWith()
      << QStringList();
}

// Rows that type something expect the modified flag to be still set after Save: writing the file
// does not clear it.
void TestDocuments::save_data() {
  addFlowColumns();

  QTest::newRow("save writes the opened file")
      << u"Ctrl+O open:a.txt; type:x; Ctrl+S"_s << u"a.txt"_s << u"xa\n"_s << true << false
      << filesWith({file(u"a.txt"_s, "xa\r\n")}) << QStringList();
  // Save As writes a copy and does not move the document to it; title and later saves stay with
  // a.txt.
  QTest::newRow("save as writes the chosen file, caption stays")
      << u"Ctrl+O open:a.txt; type:x; Shift+Ctrl+S save:c.txt"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith({file(u"c.txt"_s, "xa\r\n")}) << QStringList();
  // y follows x at the caret, so a.txt gets "xya", while c.txt keeps the "xa" from the moment of
  // Save As.
  QTest::newRow("save after save as writes the opened file")
      << u"Ctrl+O open:a.txt; type:x; Shift+Ctrl+S save:c.txt; type:y; Ctrl+S"_s << u"a.txt"_s
      << u"xya\n"_s << true << false
      << filesWith({file(u"a.txt"_s, "xya\r\n"), file(u"c.txt"_s, "xa\r\n")}) << QStringList();
  QTest::newRow("save as replaces a file without asking")
      << u"Ctrl+O open:a.txt; type:x; Shift+Ctrl+S save:b.txt"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith({file(u"b.txt"_s, "xa\r\n")}) << QStringList();
  QTest::newRow("name without extension is used as typed")
      << u"type:x; Shift+Ctrl+S save:plain"_s << QString() << u"x"_s << true << false
      << filesWith({file(u"plain"_s, "x")}) << QStringList();
  // The decoy must come out unchanged in the listing, which shows that the caption was not taken
  // for a path.
  QTest::newRow("fresh document: save runs save as, ignoring a file named like the caption")
      << u"type:x; Ctrl+S save:c.txt"_s << QString() << u"x"_s << true << false
      << filesWith({file(u"c.txt"_s, "x")}) << QStringList();
  QTest::newRow("fresh document: save as cancelled")
      << u"type:x; Ctrl+S save:cancel"_s << QString() << u"x"_s << true << false << filesWith()
      << QStringList();
  // Without its file the document is saved through the dialog, yet the title still names a.txt.
  QTest::newRow("opened file gone: save runs save as")
      << u"Ctrl+O open:a.txt; type:x; remove:a.txt; Ctrl+S save:c.txt"_s << u"a.txt"_s << u"xa\n"_s
      << true << false << filesWith({u"-a.txt"_s, file(u"c.txt"_s, "xa\r\n")}) << QStringList();
  // Both names lead to one file, so both must show the new text. A save that put a new file in
  // place of a.txt would leave "a" under the name c.txt.
  QTest::newRow("save keeps the file's second name")
      << u"hardlink:a.txt>c.txt; Ctrl+O open:a.txt; type:x; Ctrl+S"_s << u"a.txt"_s << u"xa\n"_s
      << true << false << filesWith({file(u"a.txt"_s, "xa\r\n"), file(u"c.txt"_s, "xa\r\n")})
      << QStringList();
  // Nothing was typed, so the flag stays clear, yet the bytes change: the lone LF is written as CR
  // LF, and five bytes become six.
  QTest::newRow("lone line breaks are saved as CR LF")
      << u"Ctrl+O open:b.txt; Ctrl+S"_s << u"b.txt"_s << u"日本\n"_s << false << false
      << filesWith({file(u"b.txt"_s, "\x93\xFA\x96\x7B\r\n")}) << QStringList();
}

// The bool pair in each row is modified and then closed. Both can be true, since a window closed
// with No, or after a save, keeps its flag.
void TestDocuments::close_data() {
  addFlowColumns();
  const QStringList none;

  QTest::newRow("unmodified: closes without asking")
      << u"Ctrl+O open:a.txt; close"_s << u"a.txt"_s << u"a\n"_s << false << true << filesWith()
      << none;
  // This row and the two after it dismiss the question in three ways, by its button, by Esc and by
  // its close box, and each must count as Cancel.
  QTest::newRow("Cancel button keeps the window")
      << u"type:x; close ask:click:キャンセル"_s << QString() << u"x"_s << true << false
      << filesWith() << none;
  QTest::newRow("Esc keeps the window")
      << u"type:x; close ask:Esc"_s << QString() << u"x"_s << true << false << filesWith() << none;
  QTest::newRow("the question's close box keeps the window")
      << u"type:x; close ask:close"_s << QString() << u"x"_s << true << false << filesWith()
      << none;
  QTest::newRow("No closes without saving")
      << u"Ctrl+O open:a.txt; type:x; close ask:N"_s << u"a.txt"_s << u"xa\n"_s << true << true
      << filesWith() << none;
  QTest::newRow("Yes saves and closes")
      << u"Ctrl+O open:a.txt; type:x; close ask:Y"_s << u"a.txt"_s << u"xa\n"_s << true << true
      << filesWith({file(u"a.txt"_s, "xa\r\n")}) << none;
  // The window may close only after the save dialog has led to a written file; the next rows break
  // that chain at different places and the window must stay.
  QTest::newRow("Yes on a fresh document saves as and closes")
      << u"type:x; close ask:Y save:c.txt"_s << QString() << u"x"_s << true << true
      << filesWith({file(u"c.txt"_s, "x")}) << none;
  QTest::newRow("Yes, save as cancelled: the window stays")
      << u"type:x; close ask:Y save:cancel"_s << QString() << u"x"_s << true << false << filesWith()
      << none;
  QTest::newRow("Yes, references declined: the window stays")
      << u"Ctrl+O open:a.txt; type:한; close ask:Y ask:N"_s << u"a.txt"_s << u"한a\n"_s << true
      << false << filesWith() << none;
  // The first Y answers the question about saving, the second the one about references. 한 is
  // U+D55C, which is 54620 in decimal, hence the &#54620; in the file.
  QTest::newRow("Yes, references accepted: saved and closed")
      << u"Ctrl+O open:a.txt; type:한; close ask:Y ask:Y"_s << u"a.txt"_s << u"한a\n"_s << true
      << true << filesWith({file(u"a.txt"_s, "&#54620;a\r\n")}) << none;
  QTest::newRow("Yes, save failed: the window stays")
      << u"type:x; close ask:Y save:nowhere/c.txt error"_s << QString() << u"x"_s << true << false
      << filesWith() << QStringList{u"ファイル %d/nowhere/c.txt を作成できません."_s};
  // Follows from the flag that Save leaves set: Close asks again although the file is up to date.
  QTest::newRow("saved text still counts as modified")
      << u"Ctrl+O open:a.txt; type:x; Ctrl+S; close ask:N"_s << u"a.txt"_s << u"xa\n"_s << true
      << true << filesWith({file(u"a.txt"_s, "xa\r\n")}) << none;
  // Only one answer is scripted, so Exit has to get by with a single question.
  QTest::newRow("Exit asks once, No closes")
      << u"type:x; exit ask:N"_s << QString() << u"x"_s << true << true << filesWith() << none;
  QTest::newRow("Exit asks once, Esc keeps the window")
      << u"type:x; exit ask:Esc"_s << QString() << u"x"_s << true << false << filesWith() << none;
  QTest::newRow("Exit unmodified closes")
      << u"exit"_s << QString() << QString() << false << true << filesWith() << none;
}

// Every failure leaves the earlier files, the text, the caption and the
// modified flag as they were.
void TestDocuments::failures_data() {
  addFlowColumns();
  // Starts most failures from a modified a.txt, so that a lost text, title or flag would be seen.
  // It ends with a separator, so that more actions can be added directly.
  const QString opened = u"Ctrl+O open:a.txt; type:x; "_s;

  // b.txt is there to be chosen but missing from the listing afterwards. The open fails after No
  // was answered, and the unsaved "xa" must still be in the window.
  QTest::newRow("open: the chosen file is gone")
      << opened + u"Ctrl+O ask:N open:b.txt!gone error"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith({u"-b.txt"_s}) << QStringList{u"ファイル %d/b.txt は開けません."_s};
  // The entry with a slash replaces the one for b.txt, so the listing expects a folder of that
  // name.
  QTest::newRow("open: a folder in the chosen file's place")
      << opened + u"Ctrl+O ask:N open:b.txt!folder error"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith({u"b.txt/"_s}) << QStringList{u"ファイル %d/b.txt は開けません."_s};
  // One byte less than the length of b.txt. The file is refused as a whole; no part of it may get
  // into the window.
  QTest::newRow("open: a file over the size limit")
      << opened + u"limit:4; Ctrl+O ask:N open:b.txt error"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith() << QStringList{u"文字列の大きさが メモ の制限を越えました."_s};
  QTest::newRow("save as: missing folder")
      << opened + u"Shift+Ctrl+S save:nowhere/c.txt error"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith() << QStringList{u"ファイル %d/nowhere/c.txt を作成できません."_s};
  QTest::newRow("save as: a folder in the chosen file's place")
      << opened + u"Shift+Ctrl+S save:c.txt!folder error"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith({u"c.txt/"_s}) << QStringList{u"ファイル %d/c.txt を作成できません."_s};
  // The new content needs four bytes, so it cannot be written in full. a.txt must still read "a"
  // with CR LF afterwards: a write that breaks off may leave neither a shortened nor a mixed file.
  QTest::newRow("save: disk full")
      << opened + u"fsize:2 Ctrl+S error"_s << u"a.txt"_s << u"xa\n"_s << true << false
      << filesWith() << QStringList{u"ストリームへの書き込みエラー."_s};
  // Here the file at stake is another one than the document's own; the old bytes of b.txt have to
  // survive in the same way.
  QTest::newRow("save as over another file: disk full")
      << opened + u"fsize:2 Shift+Ctrl+S save:b.txt error"_s << u"a.txt"_s << u"xa\n"_s << true
      << false << filesWith() << QStringList{u"ストリームへの書き込みエラー."_s};
  // Declining is a choice and not an error, so no box is expected. Return puts the x on a line of
  // its own, and 한 goes before the a.
  QTest::newRow("save: a character Shift-JIS lacks, references declined")
      << opened + u"Return; type:한; Ctrl+S ask:N"_s << u"a.txt"_s << u"x\n한a\n"_s << true << false
      << filesWith() << QStringList();
  // U+FFFE gets no reference, so there is no question but an error that names the line and the
  // character. The check has to come before the file is made, because c.txt must not exist
  // afterwards.
  QTest::newRow("save as: a character no reference stands for creates nothing")
      << opened + u"type:\uFFFE; Shift+Ctrl+S save:c.txt error"_s << u"a.txt"_s << u"x\uFFFEa\n"_s
      << true << false << filesWith()
      << QStringList{
             u"ファイル %d/c.txt に保存できません: 1 行目の文字「」(U+FFFE) はシフトJISで表せません."_s};
}

// Open and Save As on every kind of file a name can stand for, directly and
// through a symbolic link: only a regular file is read or written; anything
// else gets the error box and stays as it was, and Open never waits on it.
void TestDocuments::fileKinds_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("throughLink");

  // Two commands, four kinds, and each directly or through a link, make 16 rows. The names are
  // built so that a failure tells the combination.
  for (const QString& command : {u"open"_s, u"save as"_s}) {
    for (const QString& kind : {kRegular, kPipe, kCharDevice, kSocket}) {
      QTest::addRow("%s: %s", qPrintable(command), qPrintable(kind)) << command << kind << false;
      QTest::addRow("%s: link to a %s", qPrintable(command), qPrintable(kind))
          << command << kind << true;
    }
  }
}

// Makes the file called node, and if asked a link to it, runs one command on it and checks that
// neither the kind of the file nor the set of names in the folder has changed.
void TestDocuments::fileKinds() {
  QFETCH(QString, command);
  QFETCH(QString, kind);
  QFETCH(bool, throughLink);
  const QString node = path(u"node"_s);
  // Set by makeFile when the process may not create such a file. The row is then skipped, while
  // any other trouble in making the file fails it.
  bool denied = false;
  const QString problem = makeFile(node, kind, "a\r\n", &denied);
  if (denied)
    QSKIP(qPrintable(u"this process may not make device nodes: "_s + problem));
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  const QString name = throughLink ? u"link"_s : u"node"_s;
  if (throughLink)
    QVERIFY(QFile::link(u"node"_s, path(name)));
  // QDir::System brings in pipes, sockets and devices, which listing leaves out. Only names are
  // taken, because reading a pipe could wait for ever.
  const QStringList names =
      QDir(m_dir->path())
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  const bool regular = kind == kRegular;
  // Has to exist before the command runs, since it is there to notice a command that hangs on the
  // pipe.
  PipeGuard guard(node);

  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script(m_dir->path());
  // Tells the script to expect an error box for anything but a regular file.
  const QString error = regular ? QString() : u" error"_s;
  if (command == u"open"_s)
    runActions(&window, script, u"Ctrl+O open:"_s + name + error);
  else
    runActions(&window, script, u"type:x; Shift+Ctrl+S save:"_s + name + error);

  // Checked first: a command that had to be freed from the pipe makes the other results worthless.
  QVERIFY2(!guard.rescued(), "the command waited on the pipe");
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QStringList shown;
  for (const DialogScript::Box& box : script.shownErrors())
    shown << box.text;
  // The message names the path that was chosen, so through a link it shows the link and not the
  // file behind it.
  const QString message =
      command == u"open"_s ? u"ファイル %1 は開けません."_s : u"ファイル %1 を作成できません."_s;
  QCOMPARE(shown, regular ? QStringList() : QStringList{message.arg(path(name))});
  // A save that removed the node and created a regular file in its place would show here, and one
  // that replaced the link shows in the next check.
  QCOMPARE(kindOf(node), kind);
  if (throughLink)
    QCOMPARE(kindOf(path(name)), u"link to "_s + node);
  QCOMPARE(QDir(m_dir->path())
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           names);
  // Only an open that succeeds changes the title; Save As leaves the initial caption even when it
  // writes the file.
  const bool opened = command == u"open"_s && regular;
  QCOMPARE(window.windowTitle(), opened ? path(name) : kInitialCaption);
  // Three outcomes: the loaded text, an empty area after a refused open, or the typed x, which
  // Save As leaves alone whether it worked or not.
  QCOMPARE(qmtest::documentArea(&window)->model()->text(), opened                 ? u"a\n"_s
                                                           : command == u"open"_s ? QString()
                                                                                  : u"x"_s);
  // Read under the name node, so with a link this also shows that Save As wrote through to the
  // target.
  if (regular) {
    QFile saved(node);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), command == u"open"_s ? QByteArray("a\r\n") : QByteArray("x"));
  }
}

// Save asks before it overwrites a file that another program changed since
// it was opened or last saved here; No stops the save, and whatever command
// ran it, as a cancelled Save As does.
void TestDocuments::changedOnDisk_data() {
  QTest::addColumn<QString>("actions"); // after opening a.txt and typing x
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<int>("questions"); // how many times the question came

  // The three outcomes used below: the text in the window, the other program's file left alone,
  // and the file written by Save.
  const QString x = u"xa\n"_s;
  const QString other = file(u"a.txt"_s, "other");
  const QString saved = file(u"a.txt"_s, "xa\r\n");
  QTest::newRow("written by another program: No keeps its file")
      << u"outside:a.txt=other; Ctrl+S ask:N"_s << x << false << filesWith({other}) << 1;
  QTest::newRow("Yes overwrites it")
      << u"outside:a.txt=other; Ctrl+S ask:Y"_s << x << false << filesWith({saved}) << 1;
  QTest::newRow("Enter answers No")
      << u"outside:a.txt=other; Ctrl+S ask:Return"_s << x << false << filesWith({other}) << 1;
  QTest::newRow("Esc answers No") << u"outside:a.txt=other; Ctrl+S ask:Esc"_s << x << false
                                  << filesWith({other}) << 1;
  // "bcd" is three bytes long, just like "a" with CR LF, so a comparison of sizes would miss this
  // change.
  QTest::newRow("replaced by a new file of the same size")
      << u"replace:a.txt=bcd; Ctrl+S ask:N"_s << x << false << filesWith({file(u"a.txt"_s, "bcd")})
      << 1;
  // The content is the same as before, yet the question comes: a new last-write time is enough.
  QTest::newRow("only its last-write time changed")
      << u"touch:a.txt; Ctrl+S ask:N"_s << x << false << filesWith() << 1;
  // Save has to note the state of the file it has just written, or its own write would look like
  // another program's the next time.
  QTest::newRow("saved here: no question next time")
      << u"Ctrl+S; type:y; Ctrl+S"_s << u"xya\n"_s << false
      << filesWith({file(u"a.txt"_s, "xya\r\n")}) << 0;
  QTest::newRow("answered Yes: no question next time")
      << u"outside:a.txt=other; Ctrl+S ask:Y; type:y; Ctrl+S"_s << u"xya\n"_s << false
      << filesWith({file(u"a.txt"_s, "xya\r\n")}) << 1;
  // Save As onto the opened file must renew the noted state as Save does.
  QTest::newRow("saved as onto the opened file: no question next time")
      << u"Shift+Ctrl+S save:a.txt; type:y; Ctrl+S"_s << u"xya\n"_s << false
      << filesWith({file(u"a.txt"_s, "xya\r\n")}) << 0;
  // Choosing the name in the dialog is enough here. The question about bytes after a zero byte is
  // another matter and does come on Save As.
  QTest::newRow("save as never asks")
      << u"outside:a.txt=other; Shift+Ctrl+S save:a.txt"_s << x << false << filesWith({saved}) << 0;
  // Writing c.txt must not renew what is noted about a.txt, or the later change to a.txt would go
  // unnoticed.
  QTest::newRow("saved as another file: the opened one is still watched")
      << u"Shift+Ctrl+S save:c.txt; outside:a.txt=other; Ctrl+S ask:N"_s << x << false
      << filesWith({other, file(u"c.txt"_s, "xa\r\n")}) << 1;
  // The first answer is for the unsaved changes, the second for the overwriting; only the second
  // kind is counted in the last column. No file dialog is scripted, since Open must end before it.
  QTest::newRow("No inside Open stops Open")
      << u"outside:a.txt=other; Ctrl+O ask:Y ask:N"_s << x << false << filesWith({other}) << 1;
  QTest::newRow("No inside Close keeps the window")
      << u"outside:a.txt=other; close ask:Y ask:N"_s << x << false << filesWith({other}) << 1;
  QTest::newRow("Yes inside Close saves and closes")
      << u"outside:a.txt=other; close ask:Y ask:Y"_s << x << true << filesWith({saved}) << 1;
}

// Goes through the same stages as checkFlow, but compares the exact questions and expects no error
// box in any row.
void TestDocuments::changedOnDisk() {
  QFETCH(QString, actions);
  QFETCH(QString, text);
  QFETCH(bool, closed);
  QFETCH(QStringList, files);
  QFETCH(int, questions);
  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script(m_dir->path());

  runActions(&window, script, u"Ctrl+O open:a.txt; type:x; "_s + actions);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(script.shownErrors().size(), 0);
  const QString asked =
      u"ファイル %1 は他のプログラムによって変更されています。上書きしますか？"_s.arg(
          path(u"a.txt"_s));
  // Built in the order in which the questions come. With "close ask:Y ask:N" and a count of 1 the
  // list is the question about saving and then the one about overwriting.
  QStringList expected;
  // The first question of Open and Close is about the unsaved changes.
  if (actions.contains(u"Ctrl+O ask:"_s) || actions.contains(u"close ask:"_s))
    expected << u"変更されています。保存しますか？"_s;
  for (int i = 0; i < questions; ++i)
    expected << asked;
  QCOMPARE(script.shownQuestions(), expected);
  QCOMPARE(window.windowTitle(), path(u"a.txt"_s));
  QCOMPARE(qmtest::documentArea(&window)->model()->text(), text);
  // True in every row, also after a successful save, since something was typed and Save does not
  // clear the flag.
  QCOMPARE(qmtest::documentArea(&window)->model()->isModified(), true);
  QCOMPARE(!window.isVisible(), closed);
  QCOMPARE(listing(m_dir->path()), files);
}

// Reopening the file whose text the area already holds changes nothing;
// any other text replaces everything.
void TestDocuments::reload_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("caret");
  QTest::addColumn<bool>("undo");
  QTest::addColumn<bool>("modified");

  // The x is taken out again, so the text equals the file, but the caret stands at 1 and the edits
  // have left an undo step and the flag. A real reload would reset all three.
  QTest::newRow("same text: caret, undo and modified flag stay")
      << u"End; type:x; Backspace"_s << u"a\n"_s << 1 << true << true;
  // The area holds "ax" when the file is opened again, so the text is replaced: caret at 0,
  // nothing to undo, not modified.
  QTest::newRow("other text: all replaced") << u"End; type:x"_s << u"a\n"_s << 0 << false << false;
}

// The edits leave the flag set in both rows, even where the text is back to the file's, so the
// second open always begins with the question, answered No.
void TestDocuments::reload() {
  QFETCH(QString, edit);
  QFETCH(QString, text);
  QFETCH(int, caret);
  QFETCH(bool, undo);
  QFETCH(bool, modified);
  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script(m_dir->path());

  runActions(&window, script, u"Ctrl+O open:a.txt; "_s + edit + u"; Ctrl+O ask:N open:a.txt"_s);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(qmtest::documentArea(&window)->model()->text(), text);
  QCOMPARE(qmtest::documentArea(&window)->textCursor().position(), caret);
  QCOMPARE(qmtest::documentArea(&window)->document()->isUndoAvailable(), undo);
  QCOMPARE(qmtest::documentArea(&window)->model()->isModified(), modified);
}

// What each file dialog shows at first, and that it shows the last chosen
// file and file type next time.
void TestDocuments::fileDialogs() {
  // A folder other than the working folder, so that a remembered folder can be told from the
  // default one.
  QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script;

  // What one dialog showed when it came up, noted before any key was sent to it.
  struct Seen {
    QStringList filters;
    QString filter;
    QString box;
    QString chosen; // the box's name in the dialog's folder
  };
  QList<Seen> seen;
  // Notes what the dialog shows, then picks the last file type by keys and
  // types `answer` ("cancel" presses Esc).
  auto lookAndChoose = [&](const QString& answer) {
    // The answer is copied, because the handler runs after lookAndChoose has returned; the list is
    // taken by reference and outlives the handlers. An empty result means success, a text names
    // the problem.
    return [&seen, answer](QWidget* dialog) {
      auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
      auto* edit = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
      auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
      if (!fileDialog || !edit || !types)
        return u"not a file dialog"_s;
      // Must come before the keys below, which change both the type and the name.
      seen.append({fileDialog->nameFilters(), fileDialog->selectedNameFilter(), edit->text(),
                   fileDialog->directory().filePath(edit->text())});
      if (answer == u"cancel"_s) {
        QTest::keyClick(edit, Qt::Key_Escape);
        return QString();
      }
      // End picks the last type in the list, which differs from the first one shown, so the next
      // dialog can prove that it was remembered. The name goes in afterwards and Return accepts
      // it.
      QTest::keyClick(types, Qt::Key_End);
      edit->setFocus(Qt::OtherFocusReason);
      edit->setText(answer);
      QTest::keyClick(edit, Qt::Key_Return);
      return QString();
    };
  };
  const QString d = path(u"sub/d.txt"_s);
  QVERIFY(putFile(d, "d"));
  // Not created beforehand: Save As makes it, and the last check of the dialogs expects its name.
  const QString e = path(u"sub/e.sed"_s);

  // Each handler is added just before the key that brings up its dialog, so seen fills in the
  // order open, open again, save as, save as again.
  script.add(u"open"_s, lookAndChoose(d));
  runActions(&window, script, u"Ctrl+O"_s);
  script.add(u"open again"_s, lookAndChoose(u"cancel"_s));
  runActions(&window, script, u"Ctrl+O"_s);
  script.add(u"save as"_s, lookAndChoose(e));
  runActions(&window, script, u"Shift+Ctrl+S"_s);
  script.add(u"save as again"_s, lookAndChoose(u"cancel"_s));
  runActions(&window, script, u"Shift+Ctrl+S"_s);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(seen.size(), 4);
  const QStringList openTypes{u"テキストファイル (*.txt)"_s, u"sedファイル (*.sed *.new)"_s,
                              u"HTMLファイル (*.html *.htm)"_s, u"すべてのファイル (*.*)"_s};
  const QStringList saveTypes{u"テキストファイル (*.*)"_s, u"sedスクリプトファイル (*.sed)"_s,
                              u"HTML文書 (*.html)"_s};
  QCOMPARE(seen[0].filters, openTypes);
  QCOMPARE(seen[0].filter, openTypes.first());
  QCOMPARE(seen[0].box, u"*.txt"_s);
  // The second dialog shows the type and file chosen in the first. It was cancelled itself, which
  // does not matter to the checks.
  QCOMPARE(seen[1].filter, openTypes.last());
  QCOMPARE(seen[1].chosen, d);
  // The save dialog starts with its own first type and pattern, although the open dialog had moved
  // on to its last type and to d.txt: the two remember separately.
  QCOMPARE(seen[2].filters, saveTypes);
  QCOMPARE(seen[2].filter, saveTypes.first());
  QCOMPARE(seen[2].box, u"*.txt"_s);
  QCOMPARE(seen[3].filter, saveTypes.last());
  QCOMPARE(seen[3].chosen, e);
  // Save As to e.sed has not changed the title.
  QCOMPARE(window.windowTitle(), d);
}

// Files of each encoding opened, then saved: unedited, after typing at the
// start, and under another name. Each save is the file's own bytes where
// the text was not edited, in the file's own encoding.
void TestDocuments::encodings_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("saved");  // unedited, by Save and by Save As
  QTest::addColumn<QByteArray>("edited"); // after typing x at the start

  const QByteArray nihon = u"日本"_s.toUtf8();
  // The mark is not part of the text, yet it has to be written back, and a typed x goes after it.
  const QByteArray bom("\xEF\xBB\xBF");
  QTest::newRow("UTF-8 with LF") << nihon + "\n\n"
                                 << u"日本\n\n"_s << nihon + "\n\n"
                                 << "x" + nihon + "\n\n";
  QTest::newRow("UTF-8 with CR LF") << nihon + "\r\na" << u"日本\na"_s << nihon + "\r\na"
                                    << "x" + nihon + "\r\na";
  QTest::newRow("UTF-8 with a byte-order mark") << bom + nihon + "\n"
                                                << u"日本\n"_s << bom + nihon + "\n"
                                                << bom + "x" + nihon + "\n";
  // One LF and one CR LF are not kept apart: with mixed line ends a save writes CR LF throughout,
  // even when nothing was edited. A file with LF alone keeps it.
  QTest::newRow("UTF-8 with mixed line ends") << nihon + "\n\r\n"
                                              << u"日本\n\n"_s << nihon + "\r\n\r\n"
                                              << "x" + nihon + "\r\n\r\n";
  // 日本 in Shift-JIS: text that is not UTF-8 reads as it always did.
  const QByteArray cut = nihon + "\r\n" + nihon.left(4);
  // 日本 takes six bytes in UTF-8, so four of them are 日 and the first byte of 本. The expected text
  // comes from the format functions, so what this row pins down is that the bytes survive the
  // round trip.
  QTest::newRow("UTF-8 cut inside its last character")
      << cut << qm::textfile::toText(qm::textfile::normalize(cut)).text << cut << "x" + cut;
  // One byte that is no UTF-8 among UTF-8 text: Shift-JIS, with that
  // byte and every other kept as it was read.
  const QByteArray stray = nihon + "\xFF\r\n" + nihon + "\r\n";
  QTest::newRow("UTF-8 with one byte that is none")
      << stray << qm::textfile::toText(qm::textfile::normalize(stray)).text << stray << "x" + stray;
  // Plain ASCII fits both encodings. It counts as Shift-JIS, so its LF is saved as CR LF, unlike
  // the LF of the UTF-8 row above.
  QTest::newRow("ASCII only: Shift-JIS")
      << QByteArray("a\nb") << u"a\nb"_s << QByteArray("a\r\nb") << QByteArray("xa\r\nb");
  QTest::newRow("Shift-JIS") << kB << u"日本\n"_s << QByteArray("\x93\xFA\x96\x7B\r\n")
                             << QByteArray("x\x93\xFA\x96\x7B\r\n");
}

void TestDocuments::encodings() {
  // In this function the name stands for the row's bytes and hides the helper of the same name, so
  // listings cannot be built here.
  QFETCH(QByteArray, file);
  QFETCH(QString, text);
  QFETCH(QByteArray, saved);
  QFETCH(QByteArray, edited);
  // The three ways of saving, each with the file it writes and the bytes expected there.
  const struct {
    QString actions;
    QString written;
    QByteArray bytes;
  } saves[] = {{u"Ctrl+S"_s, u"u.txt"_s, saved},
               {u"type:x; Ctrl+S"_s, u"u.txt"_s, edited},
               {u"Shift+Ctrl+S save:c.txt"_s, u"c.txt"_s, saved}};
  // Each way starts from a rewritten u.txt and a new window, because the saves before it have
  // changed both.
  for (const auto& save : saves) {
    QVERIFY(putFile(path(u"u.txt"_s), file));
    QFile::remove(path(u"c.txt"_s));
    TQuillmark window;
    QVERIFY(qmtest::showActive(&window));
    DialogScript script(m_dir->path());
    runActions(&window, script, u"Ctrl+O open:u.txt"_s);
    QCOMPARE(qmtest::documentArea(&window)->model()->text(), text);
    runActions(&window, script, save.actions);
    QCOMPARE(script.problems().join(u" / "_s), QString());
    QCOMPARE(script.shownErrors().size(), 0);
    // The bytes that are not valid UTF-8 must go through without a question, too.
    QCOMPARE(script.shownQuestions(), QStringList());
    QFile written(path(save.written));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), save.bytes);
  }
}

// The save dialog's file types for a UTF-8 document: the text written as
// Shift-JIS, under another name or its own, what Shift-JIS lacks going
// through the reference question; and what UTF-8 cannot write.
void TestDocuments::encodingChoices_data() {
  addFlowColumns();
  const QByteArray utf8 = u"日本\n"_s.toUtf8();

  // The part after @ picks the save dialog's file type. Only the copy is in Shift-JIS; u.txt keeps
  // its UTF-8 bytes.
  QTest::newRow("as Shift-JIS under another name")
      << u"Ctrl+O open:u.txt; Shift+Ctrl+S save:c.txt@シフトJIS"_s << u"u.txt"_s << u"日本\n"_s
      << false << false
      << filesWith({file(u"u.txt"_s, utf8), file(u"c.txt"_s, "\x93\xFA\x96\x7B\r\n")})
      << QStringList();
  // Saving onto the document's own file changes its encoding for good: the later Ctrl+S writes the
  // x and the rest as Shift-JIS, with CR LF.
  QTest::newRow("as Shift-JIS onto itself: Save goes on in Shift-JIS")
      << u"Ctrl+O open:u.txt; Shift+Ctrl+S save:u.txt@シフトJIS; type:x; Ctrl+S"_s << u"u.txt"_s
      << u"x日本\n"_s << true << false << filesWith({file(u"u.txt"_s, "x\x93\xFA\x96\x7B\r\n")})
      << QStringList();
  QTest::newRow("as Shift-JIS, with the reference question")
      << u"Ctrl+O open:u.txt; type:한; Shift+Ctrl+S save:c.txt@シフトJIS ask:Y"_s << u"u.txt"_s
      << u"한日本\n"_s << true << false
      << filesWith({file(u"u.txt"_s, utf8), file(u"c.txt"_s, "&#54620;\x93\xFA\x96\x7B\r\n")})
      << QStringList();
  // The row gives no answer for a question, since UTF-8 has 한 and needs no reference. The lone LF
  // is kept as well.
  QTest::newRow("UTF-8 writes what Shift-JIS lacks without asking")
      << u"Ctrl+O open:u.txt; type:한; Ctrl+S"_s << u"u.txt"_s << u"한日本\n"_s << true << false
      << filesWith({file(u"u.txt"_s, u"한日本\n"_s.toUtf8())}) << QStringList();
  QTest::newRow("UTF-8 cannot write a lone surrogate")
      << u"Ctrl+O open:u.txt; type:"_s + QChar(0xD800) + u"; Shift+Ctrl+S save:c.txt error"_s
      << u"u.txt"_s << QChar(0xD800) + u"日本\n"_s << true << false
      << filesWith({file(u"u.txt"_s, utf8)})
      << QStringList{
             u"ファイル %d/c.txt に保存できません: 1 行目の文字「」(U+D800) はUTF-8で表せません."_s};
}

void TestDocuments::encodingChoices() {
  // Written here and not in the data function, which runs before init has made the folder. The
  // rows count on this sixth-row fixture in their listings.
  QVERIFY(putFile(path(u"u.txt"_s), u"日本\n"_s.toUtf8()));
  checkFlow();
}

// The save dialog says how a document will be written: the plain types for
// Shift-JIS, the types marked UTF-8 for a UTF-8 document, its own encoding
// selected even after a save converted it.
void TestDocuments::saveTypesShowEncoding() {
  QVERIFY(putFile(path(u"u.txt"_s), u"日本\n"_s.toUtf8()));
  TQuillmark window;
  QVERIFY(qmtest::showActive(&window));
  DialogScript script(m_dir->path());
  QList<QStringList> seen;
  // Puts the types, the selected type and the name in one list, so that one comparison covers a
  // whole dialog, and then rejects it so that nothing is saved.
  const auto look = [&seen](QWidget* dialog) {
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    if (!fileDialog)
      return u"not a file dialog"_s;
    auto* box = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    seen.append(fileDialog->nameFilters()
                << u"selected: "_s + fileDialog->selectedNameFilter()
                << u"name: "_s + (box ? QFileInfo(box->text()).fileName() : u"?"_s));
    fileDialog->reject();
    return QString();
  };
  runActions(&window, script, u"Ctrl+O open:u.txt"_s);
  script.add(u"first"_s, look);
  runActions(&window, script, u"Shift+Ctrl+S"_s);
  // Converts only a copy. The next look must still find the types of the UTF-8 document.
  runActions(&window, script, u"Shift+Ctrl+S save:c.txt@シフトJIS"_s);
  script.add(u"after converting"_s, look);
  runActions(&window, script, u"Shift+Ctrl+S"_s);
  runActions(&window, script, u"Ctrl+O open:b.txt"_s);
  script.add(u"Shift-JIS"_s, look);
  runActions(&window, script, u"Shift+Ctrl+S"_s);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  // The UTF-8 list has a fourth type for converting to Shift-JIS; the Shift-JIS list offers no way
  // to UTF-8.
  const QStringList utf8Types{u"テキストファイル UTF-8 (*.*)"_s,
                              u"sedスクリプトファイル UTF-8 (*.sed)"_s,
                              u"HTML文書 UTF-8 (*.html)"_s, u"テキストファイル シフトJIS (*.*)"_s};
  const QStringList shiftJisTypes{u"テキストファイル (*.*)"_s, u"sedスクリプトファイル (*.sed)"_s,
                                  u"HTML文書 (*.html)"_s};
  QCOMPARE(seen.size(), 3);
  QCOMPARE(seen[0], QStringList(utf8Types) << u"selected: "_s + utf8Types[0] << u"name: *.txt"_s);
  QCOMPARE(seen[1], QStringList(utf8Types) << u"selected: "_s + utf8Types[0] << u"name: c.txt"_s);
  // b.txt is open by now, but the box still shows c.txt, the name last chosen in the save dialog.
  QCOMPARE(seen[2], QStringList(shiftJisTypes)
                        << u"selected: "_s + shiftJisTypes[0] << u"name: c.txt"_s);
}

// An Open long enough for the progress dialog (made to show at once here),
// cancelled from it or left to finish. Cancelling leaves the document just
// as it was: text, caption, caret and selection, undo step, modified flag.
void TestDocuments::longOpen_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("loaded");

  QTest::newRow("Esc cancels") << u"progress:Esc"_s << false;
  QTest::newRow("the Cancel button cancels") << u"progress:click"_s << false;
  // The other two rows expect the document from before; this one expects the new file complete.
  QTest::newRow("left alone, the file opens") << u"progress:wait"_s << true;
}

namespace {

// Some megabytes of lines "日本語の記事 [[link]]": loading them takes long
// enough everywhere for the progress dialog to be answered before the end.
const QByteArray kBigLine = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x8B\x4C\x8E\x96 [[link]]\r\n";
// Integer division gives 190650 lines. Each is 23 bytes long, so the file has 4,384,950 bytes.
constexpr int kBigLines = 4 * 1024 * 1024 / 22;

} // namespace

void TestDocuments::longOpen() {
  QFETCH(QString, answer);
  QFETCH(bool, loaded);
  QVERIFY(putFile(path(u"big.txt"_s), kBigLine.repeated(kBigLines)));
  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script(m_dir->path());
  // Sets up everything a cancelled open might spoil: x is typed before the a, the caret stands at
  // 1, and Shift+Right selects the a, so the anchor is 1 and the position 2.
  runActions(&window, script, u"Ctrl+O open:a.txt; type:x; Shift+Right"_s);
  QVERIFY(qmtest::documentArea(&window)->document()->isUndoAvailable());

  // Set only after the small open above, for which no progress answer is scripted.
  window.setBusyDelays({0, 0});
  runActions(&window, script, u"Ctrl+O ask:N open:big.txt "_s + answer);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(script.shownProgress(),
           QStringList{u"ファイル %1 を開いています"_s.arg(path(u"big.txt"_s))});
  // Must hold whether the open was cancelled or finished: no busy cursor may stay behind, and the
  // progress dialog has to be gone, not merely hidden.
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(!window.findChild<QProgressDialog*>());
  // The finished open is compared in full, with LF for each CR LF; the checks after this branch
  // are for the cancelled ones.
  if (loaded) {
    QCOMPARE(window.windowTitle(), path(u"big.txt"_s));
    QCOMPARE(qmtest::documentArea(&window)->model()->text(),
             u"日本語の記事 [[link]]\n"_s.repeated(kBigLines));
    QVERIFY(!qmtest::documentArea(&window)->model()->isModified());
    return;
  }
  QCOMPARE(window.windowTitle(), path(u"a.txt"_s));
  QCOMPARE(qmtest::documentArea(&window)->model()->text(), u"xa\n"_s);
  // The selection of the a must have come through the cancelled load in the same direction.
  QCOMPARE(qmtest::documentArea(&window)->textCursor().anchor(), 1);
  QCOMPARE(qmtest::documentArea(&window)->textCursor().position(), 2);
  QVERIFY(qmtest::documentArea(&window)->model()->isModified());
  QVERIFY(qmtest::documentArea(&window)->document()->isUndoAvailable());
}

// A long Save shows its progress too (made to show at once here), and
// writes every byte.
void TestDocuments::longSave() {
  const QByteArray big = kBigLine.repeated(kBigLines);
  QVERIFY(putFile(path(u"big.txt"_s), big));
  ShownWindow shownWindow;
  TQuillmark& window = shownWindow.window;
  DialogScript script(m_dir->path());
  // The open shows no progress, however slow the machine (a sanitizer build
  // under load takes more than the usual second).
  window.setBusyDelays({0, 24 * 3600 * 1000});
  runActions(&window, script, u"Ctrl+O open:big.txt; type:x"_s);
  // Lowered again only for the save, so that the progress seen below can come from nothing else.
  window.setBusyDelays({0, 0});
  runActions(&window, script, u"Ctrl+S progress:wait"_s);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  // A list of one text: the save showed its dialog and the open before it showed none.
  QCOMPARE(script.shownProgress(),
           QStringList{u"ファイル %1 に保存しています"_s.arg(path(u"big.txt"_s))});
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(!window.findChild<QProgressDialog*>());
  QFile saved(path(u"big.txt"_s));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // The x is one byte at the front. All the rest must equal the original, including the CR LF that
  // the text held as LF.
  QVERIFY(saved.readAll() == "x" + big);
}

// Makes the main function with a QApplication, which the windows need. The moc include after it is
// necessary because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
