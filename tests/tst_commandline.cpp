// The command line, through the real program started as a process: a file
// named on it is opened as Open would, with the same error box when it
// cannot be; --help and --version answer in the terminal. What the window
// holds is read by the window probe (support/probe), which the program
// loads as a Qt plugin, so the program carries nothing for the tests.

#include "support/files.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Qt::StringLiterals::operator""_s;

namespace {

// The title a window has while no file is open; openAtStart() expects it wherever a row leaves its
// caption column empty.
const QString kInitialCaption = u"WIKIPEDIA The Free Encyclopedia"_s;
const QString kJapaneseName = u"記事 の 下書き.txt"_s;

// What one finished process leaves behind. A crashed or killed process has status -1, and the
// report is an empty object when no JSON could be read, which helpAndVersion() takes to mean that
// no window came up.
struct Run {
  int status = -1;
  QString out;
  QString err;
  QJsonObject report;
};

} // namespace

// QtTest runs init() and cleanup() around every data row, so a row that saves over a.txt cannot
// change what the next row finds.
class TestCommandLine : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void openAtStart_data();
  void openAtStart();
  void helpAndVersion_data();
  void helpAndVersion();

private:
  // An empty name gives the folder itself; run() relies on this when a row leaves its start folder
  // empty.
  QString path(const QString& name) const { return m_files->filePath(name); }
  // Starts the program in `folder` with `arguments` and waits for its end.
  // The platform is offscreen, or none at all when `platform` is empty.
  Run run(const QStringList& arguments, const QString& folder, const QString& platform,
          const QString& keys = QString());

  std::unique_ptr<QTemporaryDir> m_files; // the user's files
  std::unique_ptr<QTemporaryDir> m_home;  // their home, settings and runtime folder
};

// The line ends matter: a.txt is CR LF on disk, which the rows expect as "\n" in the window and as
// CR LF again after a save. The Japanese file holds the CP932 bytes that its row expects to read
// as 日本.
void TestCommandLine::init() {
  m_files = std::make_unique<QTemporaryDir>();
  m_home = std::make_unique<QTemporaryDir>();
  QVERIFY(m_files->isValid() && m_home->isValid());
  QVERIFY(qmtest::putFile(path(u"a.txt"_s), "a\r\n"));
  QVERIFY(qmtest::putFile(path(u"b.txt"_s), "b\r\n"));
  QVERIFY(qmtest::putFile(path(kJapaneseName), "\x93\xFA\x96\x7B\r\n"));
  QVERIFY(qmtest::putFile(path(u"-dash.txt"_s), "dash"));
  QVERIFY(QDir(m_files->path()).mkdir(u"sub"_s));
}

// Destroying the two objects deletes the folders from disk with whatever the program wrote there.
void TestCommandLine::cleanup() {
  m_files.reset();
  m_home.reset();
}

// Builds a closed-off environment, starts the program, waits for its end and gathers exit status,
// both output streams and the probe's report. The report lies in the home folder, so it never
// appears among the user's files.
Run TestCommandLine::run(const QStringList& arguments, const QString& folder,
                         const QString& platform, const QString& keys) {
  const QString home = m_home->path();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Nothing of the user's own desktop reaches the program.
  env.insert(u"HOME"_s, home);
  // Each of these variables outranks the default under HOME, so one inherited from the desktop
  // would still lead to the real settings if only HOME were changed.
  env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
  env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
  env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
  env.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
  env.insert(u"XDG_RUNTIME_DIR"_s, home); // private to the user, as it must be
  // With these three gone and no platform given, Qt finds no display to connect to. The rows
  // "without a display" thus pass only if the program answers without needing one.
  env.remove(u"DISPLAY"_s);
  env.remove(u"WAYLAND_DISPLAY"_s);
  env.remove(u"QT_QPA_PLATFORM"_s);
  if (!platform.isEmpty())
    env.insert(u"QT_QPA_PLATFORM"_s, platform);
  const QString report = home + u"/report.json"_s;
  env.insert(u"QT_PLUGIN_PATH"_s, QStringLiteral(QM_PROBE_PLUGINS));
  env.insert(u"QT_QPA_GENERIC_PLUGINS"_s, u"quillmarkprobe"_s);
  env.insert(u"QUILLMARK_PROBE_REPORT"_s, report);
  env.insert(u"QUILLMARK_PROBE_KEYS"_s, keys);
  // A report left by an earlier run in the same home would otherwise be taken for this one's if
  // the program wrote none.
  QFile::remove(report);

  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(path(folder));
  // The arguments go to the program as a list, with no shell between, so a name with spaces stays
  // one argument without quoting.
  process.start(QStringLiteral(QM_PROGRAM), arguments);
  Run result;
  // Generous: a sanitizer build on a loaded machine starts slowly.
  if (!process.waitForFinished(120000)) {
    process.kill();
    // The second wait lets the killed process really end, so that its status and remaining output
    // can be read below.
    process.waitForFinished();
    qWarning("the program did not end");
  }
  // An exit code means something only after a normal exit; -1 matches no status the rows expect,
  // so a crash or a timeout kill fails the test.
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.err = QString::fromLocal8Bit(process.readAllStandardError());
  QFile file(report);
  // A report that is absent or is not valid JSON ends up as an empty object, not as an error here.
  if (file.open(QIODevice::ReadOnly))
    result.report = QJsonDocument::fromJson(file.readAll()).object();
  return result;
}

void TestCommandLine::openAtStart_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("folder");  // where it starts, in the files' folder
  QTest::addColumn<QString>("keys");    // pressed once the window waits for input
  QTest::addColumn<QString>("caption"); // a file in the files' folder, or empty for none
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("caret");
  QTest::addColumn<bool>("modified");
  QTest::addColumn<QStringList>("dialogs"); // "%d" stands for the files' folder
  QTest::addColumn<QString>("warning");     // on standard error
  QTest::addColumn<QByteArray>("a");        // a.txt afterwards

  const QStringList none;
  // The untouched bytes of a.txt. Every row but the one that saves expects them, which shows that
  // opening a file does not rewrite it.
  const QByteArray a = "a\r\n";
  QTest::newRow("no file: the fresh window") << QStringList() << QString() << QString() << QString()
                                             << QString() << 0 << false << none << QString() << a;
  // Starting in sub, which has no a.txt, shows that the absolute path was used and not the name
  // alone.
  QTest::newRow("absolute path") << QStringList{u"%d/a.txt"_s} << u"sub"_s << QString()
                                 << u"a.txt"_s << u"a\n"_s << 0 << false << none << QString() << a;
  QTest::newRow("relative path, from the current folder")
      << QStringList{u"a.txt"_s} << QString() << QString() << u"a.txt"_s << u"a\n"_s << 0 << false
      << none << QString() << a;
  // The caption must be the plain full path of a.txt, with no "sub/.." left in it.
  QTest::newRow("relative path through the parent folder")
      << QStringList{u"../a.txt"_s} << u"sub"_s << QString() << u"a.txt"_s << u"a\n"_s << 0 << false
      << none << QString() << a;
  QTest::newRow("spaces and Japanese in the name")
      << QStringList{kJapaneseName} << QString() << QString() << kJapaneseName << u"日本\n"_s << 0
      << false << none << QString() << a;
  // Without the "--" the leading dash would make the name read as options, as "-x" is in
  // helpAndVersion_data().
  QTest::newRow("a name like an option, after --")
      << QStringList{u"--"_s, u"-dash.txt"_s} << QString() << QString() << u"-dash.txt"_s
      << u"dash"_s << 0 << false << none << QString() << a;
  QTest::newRow("missing file: Open's error box, then the fresh window")
      << QStringList{u"missing.txt"_s} << QString() << QString() << QString() << QString() << 0
      << false << QStringList{u"error over the window: ファイル %d/missing.txt は開けません."_s}
      << QString() << a;
  // The message is expected to keep the trailing slash of the argument.
  QTest::newRow("a folder: Open's error box, then the fresh window")
      << QStringList{u"%d/sub/"_s} << QString() << QString() << QString() << QString() << 0 << false
      << QStringList{u"error over the window: ファイル %d/sub/ は開けません."_s} << QString() << a;
  // The other names are quoted as they were typed, not as full paths, and the notice goes to
  // standard error without a dialog.
  QTest::newRow("several files: the first, and a word on the others")
      << QStringList{u"a.txt"_s, u"b.txt"_s, kJapaneseName} << QString() << QString() << u"a.txt"_s
      << u"a\n"_s << 0 << false << none
      << u"quillmark: only the first file is opened; not opened: \"b.txt\" \""_s + kJapaneseName +
             u'"'
      << a;
  // The caret starts at 0, so "x" goes before the "a": the text becomes "xa\n", the caret 1 and
  // the file "xa\r\n". No dialog may appear, as the name is known, and the row expects modified to
  // be still true after the save.
  QTest::newRow("Save writes the file named on the command line")
      << QStringList{u"a.txt"_s} << QString() << u"type:x Ctrl+S"_s << u"a.txt"_s << u"xa\n"_s << 1
      << true << none << QString() << QByteArray("xa\r\n");
  // The failed name must not stick: the caption stays the initial one and Ctrl+S brings up the
  // save dialog. The two dialogs are expected in this order.
  QTest::newRow("a file that was not opened is not the document: Save asks for a name")
      << QStringList{u"missing.txt"_s} << QString() << u"type:x Ctrl+S"_s << QString() << u"x"_s
      << 1 << true
      << QStringList{u"error over the window: ファイル %d/missing.txt は開けません."_s,
                     u"SaveDialog1 over the window"_s}
      << QString() << a;
}

void TestCommandLine::openAtStart() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, folder);
  QFETCH(QString, keys);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  QFETCH(int, caret);
  QFETCH(bool, modified);
  QFETCH(QStringList, dialogs);
  QFETCH(QString, warning);
  QFETCH(QByteArray, a);
  // QtTest builds the rows before init() has made the folder, so they carry "%d" and the real path
  // is put in here.
  arguments.replaceInStrings(u"%d"_s, m_files->path());
  dialogs.replaceInStrings(u"%d"_s, m_files->path());

  const Run result = run(arguments, folder, u"offscreen"_s, keys);

  QCOMPARE(result.status, 0);
  const QJsonObject& report = result.report;
  // This has to come before the comparisons: in an empty report "problems" also reads as an empty
  // array, and the next check would pass.
  QVERIFY2(!report.isEmpty(), qPrintable(u"no report; standard error: "_s + result.err));
  QCOMPARE(report[u"problems"_s].toArray(), QJsonArray());
  // Each dialog becomes one line of text, so a single list comparison checks their number, order
  // and wording. A named one gives "SaveDialog1 over the window"; one without a name must be the
  // error box and gives "error over the window: " and its message.
  QStringList seen;
  for (const QJsonValue& value : report[u"dialogs"_s].toArray()) {
    const QJsonObject dialog = value.toObject();
    const QString when = dialog[u"windowShown"_s].toBool() ? u"over"_s : u"before"_s;
    if (dialog[u"name"_s].toString().isEmpty()) {
      // Open's error box: the application title, a stop icon.
      QCOMPARE(dialog[u"caption"_s].toString(), u"quillmark"_s);
      QCOMPARE(dialog[u"icon"_s].toInt(), 3); // QMessageBox::Critical
      seen << u"error "_s + when + u" the window: "_s + dialog[u"text"_s].toString();
    } else {
      seen << dialog[u"name"_s].toString() + u' ' + when + u" the window"_s;
    }
  }
  QCOMPARE(seen, dialogs);
  QCOMPARE(report[u"caption"_s].toString(), caption.isEmpty() ? kInitialCaption : path(caption));
  QCOMPARE(report[u"text"_s].toString(), text);
  QCOMPARE(report[u"caret"_s].toInt(), caret);
  QCOMPARE(report[u"modified"_s].toBool(), modified);
  QCOMPARE(report[u"focus"_s].toString(), u"Memo1"_s);
  // Only the wording of the notice is ruled out, not all output, so that an unrelated message on
  // standard error does not fail the row.
  if (warning.isEmpty())
    QVERIFY2(!result.err.contains(u"first file"_s), qPrintable(result.err));
  else
    QVERIFY2(result.err.contains(warning), qPrintable(result.err));
  QCOMPARE(qmtest::fileContents(path(u"a.txt"_s)), a);
}

void TestCommandLine::helpAndVersion_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("platform"); // empty: no display at all
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out"); // what standard output holds, or begins with ("...")
  QTest::addColumn<QString>("err"); // what standard error must hold

  // Adjacent literals are joined by the compiler, so QM_VERSION has to be a string literal itself.
  // The text is compared whole: nothing else may stand on standard output.
  const QString version = u"quillmark " QM_VERSION "\n"_s;
  QTest::newRow("--version, without a display")
      << QStringList{u"--version"_s} << QString() << 0 << version << QString();
  // An option counts after a file name too, and the version is then printed instead of opening the
  // file.
  QTest::newRow("-v, after a file name")
      << QStringList{u"a.txt"_s, u"-v"_s} << QString() << 0 << version << QString();
  QTest::newRow("--help, without a display")
      << QStringList{u"--help"_s} << QString() << 0 << u"...[file]"_s << QString();
  QTest::newRow("-h") << QStringList{u"-h"_s} << QString() << 0 << u"...--version"_s << QString();
  // The run of spaces is part of the expected text, so a change in the width of the option column
  // fails this row and the next.
  QTest::newRow("--help says what -h does in Japanese")
      << QStringList{u"--help"_s} << QString() << 0
      << u"...-h, --help     コマンドラインオプションのヘルプを表示する。"_s << QString();
  QTest::newRow("--help says what --help-all does in Japanese")
      << QStringList{u"--help"_s} << QString() << 0
      << u"...--help-all     Qt 固有のオプションも含めたヘルプを表示する。"_s << QString();
  // Said in Japanese, with or without a display; status 2, as for any
  // misuse of a command.
  const QString unknown = u"quillmark: 不明なオプションです: "_s;
  QTest::newRow("unknown option: a message, no window")
      << QStringList{u"--frobnicate"_s, u"a.txt"_s} << u"offscreen"_s << 2 << QString()
      << unknown + u"--frobnicate"_s;
  QTest::newRow("unknown option, without a display")
      << QStringList{u"--bogus"_s} << QString() << 2 << QString() << unknown + u"--bogus"_s;
  QTest::newRow("unknown short option after a file, without a display")
      << QStringList{u"a.txt"_s, u"-x"_s} << QString() << 2 << QString() << unknown + u"-x"_s;
  // "-style" and its value belong to Qt, so the message must name "--bogus" and neither of them.
  QTest::newRow("unknown option after a Qt option")
      << QStringList{u"-style"_s, u"fusion"_s, u"--bogus"_s} << u"offscreen"_s << 2 << QString()
      << unknown + u"--bogus"_s;
}

void TestCommandLine::helpAndVersion() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, platform);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);

  const Run result = run(arguments, QString(), platform);

  QCOMPARE(result.status, status);
  // "...[file]" looks for "[file]" anywhere in the output. Without the dots the match is exact, so
  // the rows with an empty text require that nothing was printed.
  if (out.startsWith(u"..."_s))
    QVERIFY2(result.out.contains(out.mid(3)), qPrintable(result.out));
  else
    QCOMPARE(result.out, out);
  // Every string contains the empty one, so a row without an expected message does not check
  // standard error.
  QVERIFY2(result.err.contains(err), qPrintable(result.err));
  QVERIFY(result.report.isEmpty()); // no window came up
}

// The test needs no display itself, as the windows belong to the process it starts.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
