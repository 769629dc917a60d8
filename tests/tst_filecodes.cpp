// What a save writes for characters whose code is not plain: raw bytes and
// two-code characters read from a file keep their codes through edits,
// copies and undo; the same characters typed or pasted from another program
// are characters like any other; characters Shift-JIS cannot hold become
// numeric character references when the user agrees.

#include "format/cp932.h"
#include "platform/textarea.h"
#include "support/actions.h"
#include "support/bytes.h"
#include "support/dialogscript.h"
#include "support/files.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "window/quillmark.h"

#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using Qt::StringLiterals::operator""_s;

namespace {

using qmtest::fileContents;
using qmtest::putFile;

// "a≒b纊", then "ⅰⅠ", a raw byte, "c" and another raw byte; ≒, 纊, ⅰ and Ⅰ
// are written with their other codes.
const QByteArray kFile = "a\x87\x90"
                         "b\xED\x40\r\n\xEE\xEF\xFA\x4A\x80"
                         "c\xFD";

// Every code of a two-code character that encoding would not choose, one
// after another, twenty to a line.
QByteArray everyOtherCode() {
  // Tries each lead and trail pair on its own, so the list follows what decode does and needs no
  // table of its own.
  QByteArray all;
  int count = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const QByteArray code = bytes({uchar(lead), uchar(trail)});
      const qm::MarkedText text = qm::cp932::decode(code);
      // A pair is kept only if it decodes to a single UTF-16 unit that carries a mark. Two units
      // mean the bytes did not form one character; no mark means the code is the one encoding
      // would choose anyway.
      if (text.text.size() != 1 || text.marks.empty())
        continue;
      all += code;
      // The break follows each full twenty, so the result ends in a line break only when the count
      // is a multiple of twenty. The test that uses it appends its own break and works either way.
      if (++count % 20 == 0)
        all += "\r\n";
    }
  }
  return all;
}

} // namespace

// Each data row gets a new folder, window and script from init(), so no row sees another's file,
// undo history or answer to the reference question.
class TestFileCodes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void save_data();
  void save();
  void everyTwoCodeCharacterSavesBack();
  void referencesQuestion_data();
  void referencesQuestion();

private:
  void run(const QString& actions);
  QString path(const QString& name) const { return m_dir->filePath(name); }

  // The members are declared in the order in which they are made, so the folder outlives the
  // window and script even when cleanup() has not run.
  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<ShownWindow> m_window;
  std::unique_ptr<DialogScript> m_script;
};

void TestFileCodes::initTestCase() {
  // Qt by default quits the application when its last visible window closes, and here a window
  // comes and goes with each row.
  QApplication::setQuitOnLastWindowClosed(false);
}

void TestFileCodes::init() {
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  m_window = std::make_unique<ShownWindow>();
  // The script is given the folder's path, so the folder must exist before it.
  m_script = std::make_unique<DialogScript>(m_dir->path());
}

void TestFileCodes::cleanup() {
  // Taken down in the reverse order of init(). The folder deletes its files when it is destroyed,
  // so it goes last, after the window that had doc.txt open.
  m_script.reset();
  m_window.reset();
  m_dir.reset();
}

// Runs actions on the window (see qmtest::runActions).
void TestFileCodes::run(const QString& actions) {
  // A test may call this several times: window and script stay the same, so the text, caret and
  // recorded problems carry over from one call to the next.
  qmtest::runActions(&m_window->window, *m_script, actions);
}

// The file doc.txt is opened, edited by keys and saved over itself.
void TestFileCodes::save_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("actions");
  QTest::addColumn<QByteArray>("saved");
  // Empty when the row expects no error box. The folder is temporary and its name is known only at
  // run time, hence the placeholder.
  QTest::addColumn<QString>("error"); // "%d" for the folder

  // The literal is split before "b", and the next one before "c", because both letters are hex
  // digits and would be read as part of the \x escape. kFile is line1, a line break, then line2.
  const QByteArray line1 = "a\x87\x90"
                           "b\xED\x40";
  const QByteArray line2 = "\xEE\xEF\xFA\x4A\x80"
                           "c\xFD";
  // The caret starts before "a": one Right passes it, then three Shift+Right select ≒, b and 纊,
  // which are the bytes 87 90, "b" and ED 40.
  const QString selectTwins = u"Right; Shift+Right; Shift+Right; Shift+Right; "_s;

  // Codes kept from the file.
  QTest::newRow("untouched") << kFile << u"Ctrl+S"_s << kFile << QString();
  // Text goes in before, between and after the kept codes, so they must move with their
  // characters: x shifts the whole file and y the second line.
  QTest::newRow("typing around them") << kFile << u"type:x; End; type:y; Ctrl+End; type:z; Ctrl+S"_s
                                      << "xa\x87\x90"
                                         "b\xED\x40y\r\n" +
                                             line2 + "z"
                                      << QString();
  // End stops before the line break and Delete removes it, so characters of two lines that both
  // have kept codes end up in one.
  QTest::newRow("lines joined around them")
      << kFile << u"End; Delete; Ctrl+S"_s << line1 + line2 << QString();
  // The cut leaves "a" alone on the first line. The codes must leave with the text and come back
  // at the new place.
  QTest::newRow("cut and pasted elsewhere in the text")
      << kFile << selectTwins + u"Ctrl+X; Ctrl+End; Ctrl+V; Ctrl+S"_s
      << "a\r\n" + line2 +
             "\x87\x90"
             "b\xED\x40"
      << QString();
  QTest::newRow("copied and pasted: raw bytes stay raw bytes")
      << kFile << u"Down; Home; Shift+End; Ctrl+C; Ctrl+End; Return; Ctrl+V; Ctrl+S"_s
      << kFile + "\r\n" + line2 << QString();
  QTest::newRow("through the second holding area")
      << kFile << selectTwins + u"Shift+Ctrl+X; Ctrl+End; Shift+Ctrl+V; Ctrl+S"_s
      << "a\r\n" + line2 +
             "\x87\x90"
             "b\xED\x40"
      << QString();
  // Pasted at the very start, in front of characters that have kept codes of their own, so both
  // sets must survive side by side.
  QTest::newRow("through the third holding area, copied")
      << kFile << u"Down; Home; Shift+End; Ctrl+Alt+C; Ctrl+Home; Ctrl+Alt+V; Ctrl+S"_s
      << line2 + kFile << QString();
  QTest::newRow("made bold") << kFile << selectTwins + u"Ctrl+B; Ctrl+S"_s
                             << "a'''\x87\x90"
                                "b\xED\x40'''\r\n" +
                                    line2
                             << QString();
  // Undo must bring back the codes as well as the text. With the text alone, ≒ would be saved as
  // 81 E0 instead of 87 90, and 纊 as FA 5C instead of ED 40.
  QTest::newRow("deleted and undone")
      << kFile << selectTwins + u"Delete; Ctrl+Z; Ctrl+S"_s << kFile << QString();
  // One Ctrl+Z takes back both the typed q and the removal of the selection it replaced.
  QTest::newRow("typed over and undone")
      << kFile << selectTwins + u"type:q; Ctrl+Z; Ctrl+S"_s << kFile << QString();
  QTest::newRow("line break typed after them and undone")
      << kFile << u"End; Return; Ctrl+Z; Ctrl+S"_s << kFile << QString();

  // Typed characters take the preferred code, also right beside or over a
  // character from the file.
  QTest::newRow("the same characters typed beside them")
      << kFile << u"End; type:≒纊; Down; Home; type:ⅰⅠ; Ctrl+S"_s
      << line1 +
             "\x81\xE0\xFA\x5C\r\n"
             "\xFA\x40\x87\x54" +
             line2
      << QString();
  // Shift+Left selects the 纊 read as ED 40. The typed one looks the same but must not inherit that
  // code, so FA 5C is saved.
  QTest::newRow("typed over the character itself") << kFile << u"End; Shift+Left; type:纊; Ctrl+S"_s
                                                   << "a\x87\x90"
                                                      "b\xFA\x5C\r\n" +
                                                          line2
                                                   << QString();

  // Private-range characters that did not come from the file are no raw
  // bytes: CP932 cannot hold them, and they are saved as references or not
  // at all. U+0000 is refused.
  const QByteArray a = "a\r\n";
  QTest::newRow("escapes typed, saved as references")
      << a << u"type:\uF70A\uF70D\uF781; Ctrl+S ask:Y"_s
      << QByteArray("&#63242;&#63245;&#63361;a\r\n") << QString();
  // The file still holds only "a" and its line break: the answer stops the save before anything is
  // written.
  QTest::newRow("escapes typed, No writes nothing")
      << a << u"type:\uF70A\uF70D\uF781; Ctrl+S ask:N"_s << a << QString();
  QTest::newRow("escape pasted from another program")
      << a << u"clip:b\uF70Ab; Ctrl+V; Ctrl+S ask:Y"_s << QByteArray("b&#63242;ba\r\n")
      << QString();
  // Two Left from the end pass FD and "c", so the caret stands right after the raw byte 80. The
  // byte is saved as it was, while the typed U+F780 becomes its decimal reference, 63360.
  QTest::newRow("escape typed right after the raw byte it stands for")
      << kFile << u"Ctrl+End; Left; Left; type:\uF780; Ctrl+S ask:Y"_s
      << line1 + "\r\n\xEE\xEF\xFA\x4A\x80&#63360;c\xFD" << QString();
  QTest::newRow("U+0000 typed")
      << a << u"Down; type:\0; Ctrl+S error"_s << a
      << u"ファイル %d/doc.txt に保存できません: 2 行目の文字「」(U+0000) はシフトJISで表せません."_s;
  // The é could become a reference, but the U+0000 after it stops the save first. The actions hold
  // no "ask", so a question here would be unexpected.
  QTest::newRow("U+0000 pasted from another program, beside a character for a reference")
      << a << u"clip:é\0; Ctrl+V; Ctrl+S error"_s << a
      << u"ファイル %d/doc.txt に保存できません: 1 行目の文字「」(U+0000) はシフトJISで表せません."_s;
  QTest::newRow("C1 control pasted from another program")
      << a << u"clip:\u0096; Ctrl+V; Ctrl+S error"_s << a
      << u"ファイル %d/doc.txt に保存できません: 1 行目の文字「」(U+0096) はシフトJISで表せません."_s;

  // References, once the user agrees; everything else as before.
  QTest::newRow("references for BMP characters")
      << a << u"type:1990–2000 年、Beyoncé; Ctrl+S ask:Y"_s
      << QByteArray("1990&#8211;2000 \x94\x4E\x81\x41"
                    "Beyonc&#233;a\r\n")
      << QString();
  // Each of these characters is two UTF-16 units, yet gets a single reference with its whole code
  // point: U+20BB7 is 134071. Working unit by unit would give two surrogate numbers.
  QTest::newRow("one reference for a supplementary character")
      << a << u"type:𠮷😀; Ctrl+S ask:Y"_s << QByteArray("&#134071;&#128512;a\r\n") << QString();
  QTest::newRow("references at the start, at the end and next to line breaks")
      << a << u"type:–; End; type:–; Return; type:–; Ctrl+End; type:–; Ctrl+S ask:Y"_s
      << QByteArray("&#8211;a&#8211;\r\n&#8211;\r\n&#8211;") << QString();
  QTest::newRow("the only one in the last line")
      << QByteArray("a\r\nb\r\nc") << u"Ctrl+End; type:•; Ctrl+S ask:Y"_s
      << QByteArray("a\r\nb\r\nc&#8226;") << QString();
  QTest::newRow("beside raw bytes and two-code characters from the file")
      << kFile << u"End; type:é; Ctrl+End; type:é; Ctrl+S ask:Y"_s
      << line1 + "&#233;\r\n" + line2 + "&#233;" << QString();
  QTest::newRow("Esc answers No") << a << u"type:–; Ctrl+S ask:Esc"_s << a << QString();
  // The – on the first line comes earlier in the text, but the whole text is checked for
  // characters that are refused before the user is asked about references.
  QTest::newRow("a character never a reference is refused before the question")
      << a << u"type:–; Down; type:\uFFFF; Ctrl+S error"_s << a
      << u"ファイル %d/doc.txt に保存できません: 2 行目の文字「」(U+FFFF) はシフトJISで表せません."_s;
  // After the first Yes, é is saved without a question. Loading doc.txt ends the consent, so •
  // asks again, and No leaves the file as the second save wrote it.
  QTest::newRow("Yes holds until a file is loaded")
      << a
      << u"type:–; Ctrl+S ask:Y; type:é; Ctrl+S; Ctrl+O ask:N open:doc.txt; type:•; Ctrl+S ask:N"_s
      << QByteArray("&#8211;&#233;a\r\n") << QString();
}

void TestFileCodes::save() {
  QFETCH(QByteArray, file);
  QFETCH(QString, actions);
  QFETCH(QByteArray, saved);
  QFETCH(QString, error);
  QVERIFY(putFile(path(u"doc.txt"_s), file));

  run(u"Ctrl+O open:doc.txt; "_s + actions);

  // Checked first, because a step that went wrong in the script explains the differences the later
  // checks would show.
  QCOMPARE(m_script->problems().join(u" / "_s), QString());
  QStringList errors;
  for (const DialogScript::Box& box : m_script->shownErrors())
    errors << box.text;
  // Joining the texts compares their number, order and wording at once, and an empty expectation
  // also proves that no error was shown.
  QCOMPARE(errors.join(u" / "_s), QString(error).replace(u"%d"_s, m_dir->path()));
  QCOMPARE(fileContents(path(u"doc.txt"_s)), saved);
}

void TestFileCodes::everyTwoCodeCharacterSavesBack() {
  const QByteArray file = everyOtherCode();
  // Without a lower limit, an empty list would pass by comparing an empty file with itself. Twenty
  // codes and their line break take 42 bytes, so 700 bytes mean more than 330 codes.
  QVERIFY2(file.size() > 700, qPrintable(QString::number(file.size())));
  QVERIFY(putFile(path(u"doc.txt"_s), file));

  run(u"Ctrl+O open:doc.txt; Ctrl+S"_s);
  QCOMPARE(fileContents(path(u"doc.txt"_s)), file);
  // The same open document is edited at both ends and saved again. The y at the start moves every
  // character of the file by one, so a code tied to a stale position would show up.
  run(u"Ctrl+End; Return; type:x; Ctrl+Home; type:y; Ctrl+S"_s);

  QCOMPARE(m_script->problems().join(u" / "_s), QString());
  QCOMPARE(fileContents(path(u"doc.txt"_s)), "y" + file + "\r\nx");
}

void TestFileCodes::referencesQuestion_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("question");

  // Both – and é count, but the box names only the first, with its line, its code point and the
  // reference it would become.
  QTest::newRow("two on the first line")
      << u"1990–2000 年、Beyoncé"_s
      << u"シフトJISで表せない文字が 2 個あります (最初は 1 行目の「–」U+2013)。"
         "文字参照 (&#8211;) に置き換えて保存しますか？"_s;
  // The character is counted once although it takes two UTF-16 units. The text follows the file's
  // "a", so the lines are "ax", "y" and "z𠮷".
  QTest::newRow("a supplementary character on the third line")
      << u"x\ny\nz𠮷"_s
      << u"シフトJISで表せない文字が 1 個あります (最初は 3 行目の「𠮷」U+20BB7)。"
         "文字参照 (&#134071;) に置き換えて保存しますか？"_s;
}

// The question through the real box: its text, No the default, and Esc
// answering No, which writes nothing and leaves the text as it was.
void TestFileCodes::referencesQuestion() {
  QFETCH(QString, typed);
  QFETCH(QString, question);
  QVERIFY(putFile(path(u"doc.txt"_s), "a"));
  QString text, focused, buttons;
  run(u"Ctrl+O open:doc.txt; Ctrl+End"_s);
  const QStringList lines = typed.split(u'\n');
  // Line breaks are entered with the Return key, as a person would, and the pieces between them
  // are typed.
  for (qsizetype i = 0; i < lines.size(); ++i)
    run((i > 0 ? u"Return; type:"_s : u"type:"_s) + lines[i]);
  // Queued before Ctrl+S, since the box opens during that run. The lambda fills local variables by
  // reference, so it has to be called before this function returns.
  m_script->add(u"look, then Esc"_s, [&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box || box->windowTitle() != u"確認"_s)
      return u"no question box"_s;
    text = box->text();
    QStringList names;
    for (QAbstractButton* button : box->buttons())
      names << button->text();
    buttons = names.join(u'|');
    // Read while the box is still open and before Escape, as the focus shows which button Return
    // would press.
    if (auto* button = qobject_cast<QAbstractButton*>(box->focusWidget()))
      focused = button->text();
    QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    return QString();
  });
  run(u"Ctrl+S"_s);

  QCOMPARE(m_script->problems().join(u" / "_s), QString());
  QCOMPARE(text, question);
  QCOMPARE(buttons, u"はい(&Y)|いいえ(&N)"_s);
  QCOMPARE(focused, u"いいえ(&N)"_s);
  QCOMPARE(fileContents(path(u"doc.txt"_s)), QByteArray("a"));
  // The refused save leaves the typed characters in the window, while the file still holds only
  // "a".
  QCOMPARE(m_window->documentArea()->model()->text(), u"a"_s + typed);
}

QTEST_MAIN(TestFileCodes)
#include "tst_filecodes.moc"
