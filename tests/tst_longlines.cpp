// Lines far longer than a paragraph (100,000 characters, millions): what is
// saved is what was opened, and editing, selecting, markup and undo behave
// all along such a line as they do on a short one, every few hundred
// characters included, where the text area joins the pieces it keeps a long
// line in.

#include "format/cp932.h"
#include "platform/textarea.h"
#include "support/actions.h"
#include "support/dialogscript.h"
#include "support/files.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "window/quillmark.h"

#include <memory>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using Qt::StringLiterals::operator""_s;

namespace {

using qmtest::fileContents;
using qmtest::putFile;

// A line as the bytes of each of its characters: single-byte, double-byte,
// and, around every 300th character (where the text area ends a piece of a
// long line), raw bytes that are no character and a
// character read from its other code, which must come back as they were.
using Line = QList<QByteArray>;

QByteArray characterAt(int i) {
  static const QByteArray plain[] = {"a", "\x82\xA0", "Z", "\x93\xFA", " "};
  static const QByteArray marked[] = {"\x80", "\xED\x40", "\xFD"};
  const int phase = i % 300;
  if (phase == 299 || phase == 0 || phase == 1)
    return marked[(i / 300 + phase) % 3];
  return plain[i % 5];
}

// A line the text area keeps in pieces, being longer than it keeps whole.
constexpr int kPiecedLine = 12000;

Line lineOf(int characters) {
  Line line;
  line.reserve(characters);
  for (int i = 0; i < characters; ++i)
    line.append(characterAt(i));
  return line;
}

QByteArray bytesOf(const Line& line, qsizetype from = 0, qsizetype to = -1) {
  QByteArray bytes;
  for (qsizetype i = from; i < (to < 0 ? line.size() : to); ++i)
    bytes += line[i];
  return bytes;
}

QByteArray longLine(int characters) {
  return bytesOf(lineOf(characters));
}

// What is selected (as the mouse would) before the keys, and the keys.
struct Steps {
  int anchor;
  int caret;
  QString keys;
};

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestLongLines : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void savedAsOpened_data();
  void savedAsOpened();
  void editsAlongTheLine_data();
  void editsAlongTheLine();
  void selectionBytes_data();
  void selectionBytes();

private:
  void open(const QByteArray& file);
  void run(const QString& actions);
  QString path(const QString& name) const { return m_dir->filePath(name); }

  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<ShownWindow> m_window;
  std::unique_ptr<DialogScript> m_script;
};

void TestLongLines::initTestCase() {
  QApplication::setQuitOnLastWindowClosed(false);
}

void TestLongLines::init() {
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  m_window = std::make_unique<ShownWindow>();
  // Opening millions of characters may take a second on a busy machine: the
  // progress dialog, tested on its own elsewhere, is kept out of the way.
  m_window->window.setBusyDelays({0, 24 * 3600 * 1000});
  m_script = std::make_unique<DialogScript>(m_dir->path());
}

void TestLongLines::cleanup() {
  m_script.reset();
  m_window.reset();
  m_dir.reset();
}

// Writes doc.txt and opens it through the Open dialog.
void TestLongLines::open(const QByteArray& file) {
  QVERIFY(putFile(path(u"doc.txt"_s), file));
  run(u"Ctrl+O open:doc.txt"_s);
  QCOMPARE(m_script->problems().join(u" / "_s), QString());
}

// Runs actions on the window (see qmtest::runActions).
void TestLongLines::run(const QString& actions) {
  qmtest::runActions(&m_window->window, *m_script, actions);
}

void TestLongLines::savedAsOpened_data() {
  QTest::addColumn<QByteArray>("file");

  QTest::newRow("1 character") << QByteArray("a");
  QTest::newRow("1 character and CR LF") << QByteArray("\x80\r\n");
  QTest::newRow("100,000 characters") << longLine(100000);
  QTest::newRow("100,000 characters between short lines")
      << "x\r\n" + longLine(100000) + "\r\ny\r\n";
  QTest::newRow("lines of 999 to 1,002 characters and of 300 and 301")
      << longLine(999) + "\r\n" + longLine(1000) + "\r\n" + longLine(1001) + "\r\n" +
             longLine(1002) + "\r\n" + longLine(300) + "\r\n" + longLine(301) + "\r\n";
  QTest::newRow("lines of 9,999 to 10,002 characters between short ones")
      << "x\r\n" + longLine(9999) + "\r\n" + longLine(10000) + "\r\ny\r\n" + longLine(10001) +
             "\r\n" + longLine(10002) + "\r\n";
  QTest::newRow("long lines ending in CR LF at every offset from a join")
      << longLine(1500) + "\r\n" + longLine(1499) + "\r\n" + longLine(1501) + "\r\n\r\n" +
             longLine(1500);
  QTest::newRow("lines kept in pieces ending in CR LF at every offset from a join")
      << longLine(10500) + "\r\n" + longLine(10499) + "\r\n" + longLine(10501) + "\r\n\r\n" +
             longLine(10500);
  QTest::newRow("5,000,000 characters") << longLine(5000000) + "\r\n";
}

void TestLongLines::savedAsOpened() {
  QFETCH(QByteArray, file);
  open(file);
  run(u"Ctrl+S"_s);
  QCOMPARE(m_script->problems().join(u" / "_s), QString());
  QCOMPARE(fileContents(path(u"doc.txt"_s)), file);
  QCOMPARE(m_window->documentArea()->model()->length(),
           m_window->documentArea()->model()->text().size());
}

// On a line kept in pieces, the caret put at a character, then keys:
// what is saved. Each row runs at a few places, every one within a
// character of where a piece of the line may end.
void TestLongLines::editsAlongTheLine_data() {
  QTest::addColumn<Steps>("steps");
  QTest::addColumn<QByteArray>("saved");

  const Line line = lineOf(kPiecedLine);
  const QByteArray all = bytesOf(line);
  const auto upTo = [&](int i) { return bytesOf(line, 0, i); };
  const auto from = [&](int i) { return bytesOf(line, i); };
  for (int at : {299, 300, 301, 600, 1200}) {
    const auto row = [&](const char* what, const QString& keys, const QByteArray& saved) {
      QTest::addRow("%s, at %d", what, at) << Steps{at, at, keys + u"; Ctrl+S"_s} << saved;
    };
    row("Backspace", u"Backspace"_s, upTo(at - 1) + from(at));
    row("Delete", u"Delete"_s, upTo(at) + from(at + 1));
    row("Right, then typing", u"Right; type:x"_s, upTo(at + 1) + "x" + from(at + 1));
    row("Left, then typing", u"Left; type:x"_s, upTo(at - 1) + "x" + from(at - 1));
    row("Left and Right", u"Left; Right; Right; Left; type:x"_s, upTo(at) + "x" + from(at));
    row("Return", u"Return"_s, upTo(at) + "\r\n" + from(at));
    row("Return, then Backspace", u"Return; Backspace"_s, all);
    row("two characters selected leftwards and deleted", u"Shift+Left; Shift+Left; Delete"_s,
        upTo(at - 2) + from(at));
    row("two characters selected across and typed over",
        u"Left; Shift+Right; Shift+Right; type:x"_s, upTo(at - 1) + "x" + from(at + 1));
    row("made bold", u"Left; Shift+Right; Shift+Right; Ctrl+B"_s,
        upTo(at - 1) + "'''" + bytesOf(line, at - 1, at + 1) + "'''" + from(at + 1));
    row("cut and pasted at the end", u"Left; Shift+Right; Shift+Right; Ctrl+X; Ctrl+End; Ctrl+V"_s,
        upTo(at - 1) + from(at + 1) + bytesOf(line, at - 1, at + 1));
    row("pasted from another program", u"clip:"_s + QString(300, u'q') + u"; Ctrl+V; type:x"_s,
        upTo(at) + QByteArray(300, 'q') + "x" + from(at));
    row("cut to a holding area and back",
        u"Left; Shift+Right; Shift+Right; Shift+Ctrl+X; "
        u"Ctrl+Home; Shift+Ctrl+V"_s,
        bytesOf(line, at - 1, at + 1) + upTo(at - 1) + from(at + 1));
    row("Backspace undone", u"Backspace; Ctrl+Z"_s, all);
    row("Delete undone", u"Delete; Ctrl+Z"_s, all);
    row("Return undone", u"Return; Ctrl+Z"_s, all);
    row("typing undone and redone", u"type:x; Ctrl+Z; Ctrl+Y"_s, upTo(at) + "x" + from(at));
    row("selection across deleted and undone", u"Left; Shift+Right; Shift+Right; Delete; Ctrl+Z"_s,
        all);
  }
  // A piece of the line emptied, the keys then typed into nothing between
  // two joins: a line break typed there is a real one.
  const auto emptied = [&](const char* what, const QString& keys, const QByteArray& saved) {
    QTest::addRow("piece emptied, then %s", what)
        << Steps{300, 600, u"Delete; "_s + keys + u"; Ctrl+S"_s} << saved;
  };
  emptied("Return", u"Return"_s, upTo(300) + "\r\n" + from(600));
  emptied("typing and Return", u"type:x; Return; type:y"_s, upTo(300) + "x\r\ny" + from(600));
  emptied("Return undone", u"Return; Ctrl+Z"_s, upTo(300) + from(600));
  emptied("Backspace", u"Backspace"_s, upTo(299) + from(600));
  emptied("Delete", u"Delete"_s, upTo(300) + from(601));
  emptied("undone", u"Ctrl+Z"_s, all);
  // A long line pasted into a short one is as long as one opened.
  emptied("a long line pasted",
          u"clip:"_s + QString(5000, u'q') + u"; Ctrl+V; Left; Left; Backspace; Ctrl+Z; Ctrl+Z"_s,
          upTo(300) + from(600));
  emptied("a long line pasted, typed into",
          u"clip:"_s + QString(5000, u'q') + u"; Ctrl+V; Left; Left; Backspace; type:x"_s,
          upTo(300) + QByteArray(4997, 'q') + "xqq" + from(600));
}

void TestLongLines::editsAlongTheLine() {
  QFETCH(Steps, steps);
  QFETCH(QByteArray, saved);
  open(longLine(kPiecedLine));
  m_window->documentArea()->selectRange(steps.anchor, steps.caret);
  run(steps.keys);
  QCOMPARE(m_script->problems().join(u" / "_s), QString());
  QCOMPARE(fileContents(path(u"doc.txt"_s)), saved);
}

// Keys that select from the caret: where the selection starts and ends, and
// the bytes it holds, as copying it or a command on it sees them.
void TestLongLines::selectionBytes_data() {
  QTest::addColumn<Steps>("steps");
  QTest::addColumn<int>("from"); // characters
  QTest::addColumn<int>("to");   // -1: where the shown line ends

  for (int at : {300, 301, 600}) {
    QTest::addRow("three either side, at %d", at)
        << Steps{at - 3, at - 3,
                 u"Shift+Right; Shift+Right; Shift+Right; Shift+Right; Shift+Right; "
                 u"Shift+Right"_s}
        << at - 3 << at + 3;
    QTest::addRow("leftwards over it, at %d", at)
        << Steps{at + 1, at + 1, u"Shift+Left; Shift+Left"_s} << at - 1 << at + 1;
    QTest::addRow("to the end of the line, at %d", at) << Steps{at, at, u"Shift+End"_s} << at << -1;
  }
  QTest::addRow("the whole line") << Steps{0, 0, u"Shift+Ctrl+End"_s} << 0 << kPiecedLine;
}

void TestLongLines::selectionBytes() {
  QFETCH(Steps, steps);
  QFETCH(int, from);
  QFETCH(int, to);
  const Line line = lineOf(kPiecedLine);
  open(longLine(kPiecedLine));
  qm::TextArea* memo = m_window->documentArea();
  memo->selectRange(steps.anchor, steps.caret);
  run(steps.keys);
  const qm::TextArea::Range range = memo->selectedRange();
  QCOMPARE(range.from, qsizetype(from));
  // Shown lines end where the window's width says; only the bytes agree.
  if (to >= 0)
    QCOMPARE(range.to, qsizetype(to));
  const qm::MarkedText selection = memo->markedSelection();
  QCOMPARE(qm::cp932::encode(selection.text, selection.marks).bytes,
           bytesOf(line, range.from, range.to));
}

QTEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
