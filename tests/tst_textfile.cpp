#include "format/filedecoder.h"
#include "format/filepath.h"
#include "format/textfile.h"
#include "format/textfileformat.h"
#include "format/utf8encoder.h"
#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/specialfiles.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <grp.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace qm;
using namespace qmtest;
using Qt::StringLiterals::operator""_s;
using Error = textfile::WriteResult::Error;

namespace {

// "Shift-JIS", or "UTF-8" with " BOM" for a byte-order mark and " LF" or
// " CRLF" for its line ends.
QString describe(const textfile::FileFormat& format) {
  if (format.encoding == textfile::Encoding::ShiftJis)
    return format == textfile::FileFormat::shiftJis() ? u"Shift-JIS"_s : u"Shift-JIS?"_s;
  return u"UTF-8"_s + (format.byteOrderMark ? u" BOM"_s : QString()) +
         (format.lineEnds == textfile::LineEnds::Lf ? u" LF"_s : u" CRLF"_s);
}

QStringList listing(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

struct stat statusOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0)
    status.st_ino = 0;
  return status;
}

// Owner, group and permissions, as "uid:gid mode".
QString identity(const QString& path) {
  const struct stat status = statusOf(path);
  return u"%1:%2 %3"_s.arg(status.st_uid)
      .arg(status.st_gid)
      .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

bool giveTo(const QString& path, uid_t uid) {
  return ::chown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

bool setMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The user that an ordinary user's cases run as when the test runs as root.
constexpr uid_t kNobody = 65534;

// Runs `write` in a child process that runs as an ordinary user: `kNobody`
// when the test runs as root, else the user running it, with `stateHome` as
// its state folder's base. `problem` says why the child did not report.
textfile::WriteResult writeAsUser(const std::function<textfile::WriteResult()>& write,
                                  const QString& stateHome, QString* problem) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    *problem = u"no pipe"_s;
    return {};
  }
  const QByteArray nativeStateHome = QFile::encodeName(stateHome);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    ::setenv("XDG_STATE_HOME", nativeStateHome.constData(), 1);
    const textfile::WriteResult result = write();
    const QByteArray line = QByteArray::number(int(result.error)) + '\n' +
                            QByteArray::number(result.systemError) + '\n' +
                            result.keptCopy.toUtf8();
    const bool sent = ::write(report[1], line.constData(), size_t(line.size())) == line.size();
    ::_exit(sent ? 0 : 3);
  }
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    *problem = u"no child"_s;
    return {};
  }
  QByteArray line;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(report[0], buffer, sizeof buffer);
    if (n > 0)
      line.append(buffer, n);
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *problem = u"the child ended with status %1"_s.arg(status);
    return {};
  }
  const QList<QByteArray> fields = line.split('\n');
  textfile::WriteResult result;
  result.error = Error(fields.value(0).toInt());
  result.systemError = fields.value(1).toInt();
  result.keptCopy = QString::fromUtf8(fields.value(2));
  return result;
}

} // namespace

class TestTextFile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void loadedFileSavesBack_data();
  void loadedFileSavesBack();
  void encodingFound_data();
  void encodingFound();
  void realShiftJisIsNeverUtf8_data();
  void realShiftJisIsNeverUtf8();
  void readRefuses_data();
  void readRefuses();
  void readTakesOnlyRegularFiles_data();
  void readTakesOnlyRegularFiles();
  void readReportsProgress_data();
  void readReportsProgress();
  void writeGoesThroughSymbolicLinks_data();
  void writeGoesThroughSymbolicLinks();
  void openAndSaveNameTheSystemsFile_data();
  void openAndSaveNameTheSystemsFile();
  void writeRefuses_data();
  void writeRefuses();
  void writeKeepsIdentity_data();
  void writeKeepsIdentity();
  void shortWriteKeepsEarlierFile_data();
  void shortWriteKeepsEarlierFile();
  void writeAsOrdinaryUser_data();
  void writeAsOrdinaryUser();
  void utf8SaveWithoutThreads();

private:
  // The folder where copies go that cannot go beside their file: empty
  // after every write.
  QString keptCopies() const { return m_stateHome.filePath(u"quillmark"_s); }

  QTemporaryDir m_stateHome;
};

void TestTextFile::initTestCase() {
  QVERIFY(m_stateHome.isValid());
  qputenv("XDG_STATE_HOME", QFile::encodeName(m_stateHome.path()));
}

void TestTextFile::init() {
  QCOMPARE(listing(keptCopies()), QStringList());
}

void TestTextFile::cleanup() {
  QCOMPARE(listing(keptCopies()), QStringList());
  QDir(keptCopies()).removeRecursively();
}

// A file loaded and saved over itself, as Open then Save do.
void TestTextFile::loadedFileSavesBack_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QByteArray>("saved");

  // 表 is 95 5C and ソ is 83 5C: their second byte is a backslash.
  const QByteArray japanese("\x95\x5C\x8E\xA6\r\n\x83\x5C\x83\x74\x83\x67\r\n\\end");
  QTest::newRow("CR LF text with backslash trail bytes") << japanese << japanese;
  QTest::newRow("lone LF and CR become CR LF")
      << QByteArray("a\nb\rc\n\r") << QByteArray("a\r\nb\r\nc\r\n\r\n");
  QTest::newRow("no line break added at the end") << QByteArray("abc") << QByteArray("abc");
  QTest::newRow("empty file") << QByteArray() << QByteArray();
  QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd\r\n", 7) << QByteArray("ab");
  QTest::newRow("bytes that are no character")
      << QByteArray("\x85\x40 \xFD\xA0\r\n") << QByteArray("\x85\x40 \xFD\xA0\r\n");
  // Characters with two codes come back with the code they had.
  const QByteArray twoCodes("\x87\x90\xED\x40\xEE\xEF\xFA\x4A\r\n\x81\xE0\xFA\x5C");
  QTest::newRow("two-code characters keep their codes") << twoCodes << twoCodes;
}

void TestTextFile::loadedFileSavesBack() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, saved);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  QVERIFY(putFile(path, file));

  const textfile::ReadResult read = textfile::readFile(path, textfile::kDefaultSizeLimit);
  QVERIFY(read.ok());
  const cp932::EncodeResult encoded = textfile::fromText(read.text);
  QVERIFY(encoded.ok());
  QVERIFY(textfile::writeFile(path, encoded.bytes).ok());

  QCOMPARE(fileContents(path), saved);
  QCOMPARE(listing(dir.path()), QStringList{u"doc.txt"_s});
}

// What Open makes of a file's bytes (its text, and how Save is to write it)
// and what Save writes back. Files longer than a piece of reading cross its
// boundary where it matters: a character cut by it, or the first byte that
// shows the file is not UTF-8 coming after it.
void TestTextFile::encodingFound_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("saved");

  const QByteArray nihon = u"日本"_s.toUtf8();
  const QByteArray go = u"語"_s.toUtf8();
  const QByteArray bom("\xEF\xBB\xBF");
  QTest::newRow("UTF-8 with LF") << nihon + "\n" + go + "\n"
                                 << u"UTF-8 LF"_s << u"日本\n語\n"_s << nihon + "\n" + go + "\n";
  QTest::newRow("UTF-8 with CR LF")
      << nihon + "\r\n" + go << u"UTF-8 CRLF"_s << u"日本\n語"_s << nihon + "\r\n" + go;
  QTest::newRow("UTF-8 with a byte-order mark")
      << bom + nihon + "\r\n"
      << u"UTF-8 BOM CRLF"_s << u"日本\n"_s << bom + nihon + "\r\n";
  QTest::newRow("byte-order mark and ASCII") << bom + "ab\n"
                                             << u"UTF-8 BOM LF"_s << u"ab\n"_s << bom + "ab\n";
  QTest::newRow("byte-order mark alone") << bom << u"UTF-8 BOM LF"_s << QString() << bom;
  QTest::newRow("a second byte-order mark is a character")
      << bom + bom << u"UTF-8 BOM LF"_s << u"\uFEFF"_s << bom + bom;
  QTest::newRow("mixed line ends become CR LF")
      << nihon + "\n" + go + "\r\n"
      << u"UTF-8 CRLF"_s << u"日本\n語\n"_s << nihon + "\r\n" + go + "\r\n";
  QTest::newRow("a lone CR makes CR LF")
      << nihon + "\r" + go << u"UTF-8 CRLF"_s << u"日本\n語"_s << nihon + "\r\n" + go;
  QTest::newRow("no line break: LF") << nihon << u"UTF-8 LF"_s << u"日本"_s << nihon;
  const QByteArray rare("\xF0\xA0\xAE\xB7\xC2\x85\xEF\xBF\xBF\x7F\x01");
  QTest::newRow("beyond the BMP, C1, U+FFFF, DEL, C0")
      << rare << u"UTF-8 LF"_s << u"\U00020BB7\u0085\uFFFF\u007F\u0001"_s << rare;

  // Not UTF-8 text: read as Shift-JIS, as ever.
  const auto shiftJis = [](const char* name, const QByteArray& file) {
    QTest::newRow(name) << file << u"Shift-JIS"_s
                        << textfile::toText(textfile::normalize(file)).text
                        << textfile::normalize(file);
  };
  shiftJis("UTF-8 cut inside its last character", nihon + "\r\n" + go.left(2));
  shiftJis("a single invalid byte", nihon + "\xFF" + go + "\r\n");
  shiftJis("a zero byte", nihon + QByteArray("\0", 1) + go);
  shiftJis("overlong form", "\xC0\xAF\r\n");
  shiftJis("encoded surrogates", "\xED\xA0\x80\xED\xB0\x80");
  shiftJis("past U+10FFFF", "\xF4\x90\x80\x80");
  QByteArray ascii;
  for (char b = 1; b > 0; ++b)
    ascii.append(b);
  shiftJis("every ASCII byte", ascii);
  const QByteArray japanese("\x95\x5C\x8E\xA6\r\n\x83\x5C\x83\x74\x83\x67\n");
  shiftJis("Shift-JIS Japanese", japanese);
  shiftJis("Shift-JIS two-code characters", "\x87\x90\xED\x40\xEE\xEF\xFA\x4A\r\n\x81\xE0\xFA\x5C");
  shiftJis("Shift-JIS bytes that are no character", "\x85\x40 \xFD\xA0\r\n");

  // Longer than a piece of reading (64 KiB).
  const QByteArray longUtf8 = u"日本語の文章。"_s.toUtf8().repeated(5000) + "\n";
  QTest::newRow("long UTF-8, characters cut by the pieces")
      << longUtf8 << u"UTF-8 LF"_s << u"日本語の文章。"_s.repeated(5000) + u"\n"_s << longUtf8;
  shiftJis("long UTF-8, then Shift-JIS", longUtf8 + japanese);
  const QByteArray longAscii = QByteArray("ascii text\r\n").repeated(8000);
  shiftJis("long ASCII, then Shift-JIS", longAscii + japanese);
  QTest::newRow("long ASCII, then UTF-8")
      << longAscii + nihon << u"UTF-8 CRLF"_s << u"ascii text\n"_s.repeated(8000) + u"日本"_s
      << longAscii + nihon;
}

void TestTextFile::encodingFound() {
  QFETCH(QByteArray, file);
  QFETCH(QString, format);
  QFETCH(QString, text);
  QFETCH(QByteArray, saved);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  QVERIFY(putFile(path, file));

  const textfile::ReadResult read = textfile::readFile(path, textfile::kDefaultSizeLimit);
  QVERIFY(read.ok());
  QCOMPARE(describe(read.format), format);
  QCOMPARE(read.text.text, text);
  // Read at once, the bytes give the same.
  const textfile::LoadedText whole = textfile::decodeFile(file);
  QCOMPARE(describe(whole.format), format);
  QCOMPARE(whole.text.text, text);
  QVERIFY(whole.text.marks == read.text.marks);

  const cp932::EncodeResult encoded =
      textfile::fromText(read.text, read.format, textfile::Unencodable::Refuse);
  QVERIFY(encoded.ok());
  QVERIFY(textfile::writeFile(path, encoded.bytes).ok());
  QCOMPARE(fileContents(path), saved);
}

// Real Japanese text: the Japanese manual pages (Debian's manpages-ja), in
// UTF-8 as installed and converted to Shift-JIS, each open in their own
// encoding and save back unchanged.
void TestTextFile::realShiftJisIsNeverUtf8_data() {
  QTest::addColumn<QString>("page");
  const QDir pages(u"/usr/share/man/ja/man1"_s);
  const QStringList names = pages.entryList({u"*.gz"_s}, QDir::Files, QDir::Name);
  if (names.size() < 100)
    QSKIP("the Japanese manual pages (manpages-ja) are not installed");
  // Every tenth page, a spread of writers and subjects.
  for (qsizetype i = 0; i < names.size(); i += 10)
    QTest::newRow(qPrintable(names[i])) << pages.filePath(names[i]);
}

void TestTextFile::realShiftJisIsNeverUtf8() {
  QFETCH(QString, page);
  QProcess gunzip;
  gunzip.start(u"gzip"_s, {u"-dc"_s, page});
  QVERIFY(gunzip.waitForFinished());
  const QByteArray utf8 = gunzip.readAllStandardOutput();
  QVERIFY(!utf8.isEmpty());
  const textfile::LoadedText fromUtf8 = textfile::decodeFile(utf8);
  QCOMPARE(describe(fromUtf8.format), u"UTF-8 LF"_s);
  // Shift-JIS with references for what it lacks, as Save writes it.
  const cp932::EncodeResult shiftJis =
      textfile::fromText(fromUtf8.text, textfile::Unencodable::Reference);
  QVERIFY(shiftJis.ok());
  QVERIFY(shiftJis.bytes.size() < utf8.size()); // Japanese, not ASCII
  const textfile::LoadedText fromShiftJis = textfile::decodeFile(shiftJis.bytes);
  QCOMPARE(describe(fromShiftJis.format), u"Shift-JIS"_s);
  QCOMPARE(textfile::fromText(fromShiftJis.text).bytes, shiftJis.bytes);
}

void TestTextFile::readRefuses_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<qint64>("limit");
  QTest::addColumn<int>("error");

  using Error = textfile::ReadResult::Error;
  QTest::newRow("missing file") << u"missing.txt"_s << qint64(100) << int(Error::CannotOpen);
  QTest::newRow("folder") << u"folder"_s << qint64(100) << int(Error::CannotOpen);
  QTest::newRow("one byte over the limit") << u"ten.txt"_s << qint64(9) << int(Error::TooLarge);
  QTest::newRow("exactly the limit") << u"ten.txt"_s << qint64(10) << int(Error::None);
}

void TestTextFile::readRefuses() {
  QFETCH(QString, name);
  QFETCH(qint64, limit);
  QFETCH(int, error);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(putFile(dir.filePath(u"ten.txt"_s), "0123456789"));
  QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));

  const textfile::ReadResult read = textfile::readFile(dir.filePath(name), limit);
  QCOMPARE(int(read.error), error);
  if (read.ok())
    QCOMPARE(read.text.text, u"0123456789"_s);
}

// Reading tells how far it has got after every piece, and stops when told.
void TestTextFile::readReportsProgress_data() {
  QTest::addColumn<int>("stopAt"); // the report that says stop; 0 for none
  QTest::newRow("to the end") << 0;
  QTest::newRow("stopped at the first report") << 1;
  QTest::newRow("stopped at a later report") << 3;
}

void TestTextFile::readReportsProgress() {
  QFETCH(int, stopAt);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  const QByteArray bytes = QByteArray("\x93\xFA\x96\x7B\r\n").repeated(200000);
  QVERIFY(putFile(path, bytes));

  QList<qint64> done;
  QSet<qint64> totals;
  const textfile::ReadResult read =
      textfile::readFile(path, textfile::kDefaultSizeLimit, [&](qint64 n, qint64 total) {
        done.append(n);
        totals.insert(total);
        return done.size() != stopAt;
      });
  QCOMPARE(totals, QSet<qint64>{bytes.size()});
  QVERIFY(std::is_sorted(done.begin(), done.end()));
  if (stopAt == 0) {
    QVERIFY(read.ok());
    QVERIFY(done.size() > 3);
    QCOMPARE(done.last(), bytes.size());
    QCOMPARE(read.text.text.size(), 3 * 200000);
  } else {
    QCOMPARE(int(read.error), int(textfile::ReadResult::Error::Cancelled));
    QCOMPARE(done.size(), stopAt);
    QVERIFY(read.text.text.isEmpty());
  }
}

// Open reads regular files only: a named pipe without a writer, a device or
// a socket is refused at once, never waited on, named directly or through a
// symbolic link.
void TestTextFile::readTakesOnlyRegularFiles_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("throughLink");

  for (const QString& kind : {kRegular, kPipe, kCharDevice, kSocket}) {
    QTest::addRow("%s", qPrintable(kind)) << kind << false;
    QTest::addRow("link to a %s", qPrintable(kind)) << kind << true;
  }
}

void TestTextFile::readTakesOnlyRegularFiles() {
  QFETCH(QString, kind);
  QFETCH(bool, throughLink);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString node = dir.filePath(u"node"_s);
  bool denied = false;
  const QString problem = makeFile(node, kind, "old", &denied);
  if (denied)
    QSKIP(qPrintable(u"this process may not make device nodes: "_s + problem));
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  const QString name = throughLink ? dir.filePath(u"link"_s) : node;
  if (throughLink)
    QVERIFY(QFile::link(u"node"_s, name));
  PipeGuard guard(node);

  const textfile::ReadResult read = textfile::readFile(name, textfile::kDefaultSizeLimit);

  QVERIFY2(!guard.rescued(), "opening waited on the pipe");
  if (kind == kRegular) {
    QVERIFY(read.ok());
    QCOMPARE(read.text.text, u"old"_s);
    QCOMPARE(read.stamp, fileStamp(name));
  } else {
    QCOMPARE(int(read.error), int(textfile::ReadResult::Error::CannotOpen));
  }
}

void TestTextFile::writeGoesThroughSymbolicLinks_data() {
  QTest::addColumn<QStringList>("links"); // "link>target", made in this order
  QTest::addColumn<QString>("written");   // the name written to
  QTest::addColumn<QString>("target");    // the file that gets the bytes

  QTest::newRow("link to a file") << QStringList{u"link.txt>real.txt"_s} << u"link.txt"_s
                                  << u"real.txt"_s;
  QTest::newRow("chain of links") << QStringList{u"a.txt>real.txt"_s, u"b.txt>a.txt"_s}
                                  << u"b.txt"_s << u"real.txt"_s;
  QTest::newRow("dangling link creates its target")
      << QStringList{u"link.txt>new.txt"_s} << u"link.txt"_s << u"new.txt"_s;
}

void TestTextFile::writeGoesThroughSymbolicLinks() {
  QFETCH(QStringList, links);
  QFETCH(QString, written);
  QFETCH(QString, target);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(putFile(dir.filePath(u"real.txt"_s), "old"));
  for (const QString& link : links) {
    const QStringList ends = link.split(u'>');
    QVERIFY(QFile::link(ends[1], dir.filePath(ends[0])));
  }

  QVERIFY(textfile::writeFile(dir.filePath(written), "new").ok());

  QCOMPARE(fileContents(dir.filePath(target)), QByteArray("new"));
  for (const QString& link : links) {
    const QStringList ends = link.split(u'>');
    const QFileInfo info(dir.filePath(ends[0]));
    QVERIFY2(info.isSymLink(), qPrintable(ends[0]));
    QCOMPARE(info.symLinkTarget(), dir.filePath(ends[1]));
  }
}

// Paths through symbolic links name the file the system names, as cat does:
// a relative link target is taken from the real folder of its link, and
// ".." after a linked folder leads to the parent of the folder it points to.
// The path Open shows keeps the user's names.
void TestTextFile::openAndSaveNameTheSystemsFile_data() {
  QTest::addColumn<QString>("given");   // relative to the test's folder
  QTest::addColumn<QString>("caption"); // the path shown, relative to it
  QTest::addColumn<QString>("file");    // the file opened and written

  // The tree: real/t.txt holds REAL, t.txt holds DECOY, and
  //   real/sub/lnk.txt -> ../t.txt      alias -> real/sub
  //   top.txt -> alias/../t.txt         chain.txt -> alias/lnk.txt
  //   a/one.txt -> ../alias/lnk.txt     fresh.txt -> alias/../new.txt
  QTest::newRow("relative target with .. in a linked folder")
      << u"alias/lnk.txt"_s << u"alias/lnk.txt"_s << u"real/t.txt"_s;
  QTest::newRow(".. after a linked folder")
      << u"alias/../t.txt"_s << u"alias/../t.txt"_s << u"real/t.txt"_s;
  QTest::newRow("link target with .. after a linked folder")
      << u"top.txt"_s << u"top.txt"_s << u"real/t.txt"_s;
  QTest::newRow("chain through a linked folder")
      << u"chain.txt"_s << u"chain.txt"_s << u"real/t.txt"_s;
  QTest::newRow("chain from another folder") << u"a/one.txt"_s << u"a/one.txt"_s << u"real/t.txt"_s;
  QTest::newRow("argument through a linked folder then ..")
      << u"alias/../sub/lnk.txt"_s << u"alias/../sub/lnk.txt"_s << u"real/t.txt"_s;
  QTest::newRow(".. after a real folder is cleaned")
      << u"real/sub/../t.txt"_s << u"real/t.txt"_s << u"real/t.txt"_s;
  QTest::newRow("dot and doubled slashes are cleaned")
      << u"./real//./t.txt"_s << u"real/t.txt"_s << u"real/t.txt"_s;
  QTest::newRow("plain name") << u"t.txt"_s << u"t.txt"_s << u"t.txt"_s;
  QTest::newRow("a slash at the end stays") << u"real/t.txt/"_s << u"real/t.txt/"_s << QString();
  QTest::newRow("dangling link through a linked folder creates its target")
      << u"fresh.txt"_s << u"fresh.txt"_s << u"real/new.txt"_s;
}

void TestTextFile::openAndSaveNameTheSystemsFile() {
  QFETCH(QString, given);
  QFETCH(QString, caption);
  QFETCH(QString, file);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QDir top(dir.path());
  QVERIFY(top.mkpath(u"real/sub"_s));
  QVERIFY(top.mkpath(u"a"_s));
  QVERIFY(putFile(top.filePath(u"real/t.txt"_s), "REAL\r\n"));
  QVERIFY(putFile(top.filePath(u"t.txt"_s), "DECOY\r\n"));
  const QStringList links{u"real/sub/lnk.txt>../t.txt"_s,  u"alias>real/sub"_s,
                          u"top.txt>alias/../t.txt"_s,     u"chain.txt>alias/lnk.txt"_s,
                          u"a/one.txt>../alias/lnk.txt"_s, u"fresh.txt>alias/../new.txt"_s};
  for (const QString& link : links) {
    const QStringList ends = link.split(u'>');
    QVERIFY(::symlink(QFile::encodeName(ends[1]).constData(),
                      QFile::encodeName(top.filePath(ends[0])).constData()) == 0);
  }
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(top.path()));
  // The current folder as the system has it, which is what a relative path
  // starts from, even when the temporary folder lies under a link.
  const QString current = QDir::currentPath();
  const QString path = absolutePath(given);
  QVERIFY(QDir::setCurrent(before));
  QCOMPARE(path, current + u'/' + caption);
  if (file.isEmpty()) {
    // No file goes by that name: nothing is read or written.
    QVERIFY(!textfile::readFile(path, textfile::kDefaultSizeLimit).ok());
    QVERIFY(!textfile::writeFile(path, "SAVED").ok());
    QCOMPARE(fileContents(top.filePath(u"real/t.txt"_s)), QByteArray("REAL\r\n"));
    return;
  }

  const QByteArray earlier = fileContents(top.filePath(file));
  const QByteArray decoy = fileContents(top.filePath(u"t.txt"_s));
  const textfile::ReadResult read = textfile::readFile(path, textfile::kDefaultSizeLimit);
  if (QFile::exists(top.filePath(file))) {
    QVERIFY(read.ok());
    QCOMPARE(textfile::fromText(read.text).bytes, earlier);
    QVERIFY(read.stamp.sameFile(fileStamp(top.filePath(file))));
  }

  QVERIFY(textfile::writeFile(path, "SAVED").ok());

  QCOMPARE(fileContents(top.filePath(file)), QByteArray("SAVED"));
  QVERIFY(fileStamp(path).sameFile(fileStamp(top.filePath(file))));
  if (file != u"t.txt"_s)
    QCOMPARE(fileContents(top.filePath(u"t.txt"_s)), decoy);
  for (const QString& link : links)
    QVERIFY2(QFileInfo(top.filePath(link.section(u'>', 0, 0))).isSymLink(), qPrintable(link));
  QCOMPARE(listing(top.path()), (QStringList{u"a"_s, u"alias"_s, u"chain.txt"_s, u"fresh.txt"_s,
                                             u"real"_s, u"t.txt"_s, u"top.txt"_s}));
}

// Nothing but a regular file is ever replaced or written: whatever else is
// there stays as it was, and nothing is left beside it.
void TestTextFile::writeRefuses_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("kind"); // of "node", made first; empty for none

  QTest::newRow("missing folder") << u"nowhere/doc.txt"_s << QString();
  QTest::newRow("path is a folder") << u"folder"_s << QString();
  for (const QString& kind : {kPipe, kCharDevice, kSocket}) {
    QTest::addRow("%s", qPrintable(kind)) << u"node"_s << kind;
    QTest::addRow("link to a %s", qPrintable(kind)) << u"link"_s << kind;
  }
}

void TestTextFile::writeRefuses() {
  QFETCH(QString, name);
  QFETCH(QString, kind);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
  QVERIFY(putFile(dir.filePath(u"folder/inside.txt"_s), "kept"));
  if (!kind.isEmpty()) {
    bool denied = false;
    const QString problem = makeFile(dir.filePath(u"node"_s), kind, {}, &denied);
    if (denied)
      QSKIP(qPrintable(u"this process may not make device nodes: "_s + problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(QFile::link(u"node"_s, dir.filePath(u"link"_s)));
  }
  const QStringList before = listing(dir.path());
  PipeGuard guard(dir.filePath(u"node"_s));

  const textfile::WriteResult result = textfile::writeFile(dir.filePath(name), "new");

  QVERIFY2(!guard.rescued(), "writing waited on the pipe");
  QCOMPARE(int(result.error), int(Error::CannotCreate));
  QCOMPARE(listing(dir.path()), before);
  QCOMPARE(fileContents(dir.filePath(u"folder/inside.txt"_s)), QByteArray("kept"));
  if (!kind.isEmpty()) {
    QCOMPARE(kindOf(dir.filePath(u"node"_s)), kind);
    QCOMPARE(kindOf(dir.filePath(u"link"_s)), u"link to "_s + dir.filePath(u"node"_s));
  }
}

// Saving keeps the file the file it was: its other names, owner, group,
// permissions and extended attributes. Setups, made on "doc.txt" in order:
//   mode:OCTAL   permissions
//   owner        belongs to another user (needs root)
//   second name  a hard link "other.txt"
//   attribute    an extended attribute "user.quillmark.test"
void TestTextFile::writeKeepsIdentity_data() {
  QTest::addColumn<QStringList>("setup");

  QTest::newRow("one name") << QStringList();
  QTest::newRow("unusual permissions") << QStringList{u"mode:604"_s};
  QTest::newRow("set-group bit") << QStringList{u"mode:2640"_s};
  QTest::newRow("second name") << QStringList{u"second name"_s};
  QTest::newRow("another user's file") << QStringList{u"owner"_s, u"mode:640"_s};
  QTest::newRow("another user's file with a second name")
      << QStringList{u"owner"_s, u"second name"_s};
  QTest::newRow("extended attribute") << QStringList{u"attribute"_s};
}

void TestTextFile::writeKeepsIdentity() {
  QFETCH(QStringList, setup);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  const QString other = dir.filePath(u"other.txt"_s);
  // Longer than what replaces it: in place, the file is cut to the new size.
  QVERIFY(putFile(path, "older and longer\r\n"));
  const QByteArray native = QFile::encodeName(path);
  for (const QString& step : setup) {
    if (step.startsWith(u"mode:"_s)) {
      QVERIFY(setMode(path, mode_t(step.mid(5).toUInt(nullptr, 8))));
    } else if (step == u"owner"_s) {
      if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
      QVERIFY(giveTo(path, kNobody));
    } else if (step == u"second name"_s) {
      QCOMPARE(::link(native.constData(), QFile::encodeName(other).constData()), 0);
    } else if (step == u"attribute"_s) {
      if (::setxattr(native.constData(), "user.quillmark.test", "1", 1, 0) != 0)
        QSKIP("the file system keeps no extended attributes");
    }
  }
  const QString identityBefore = identity(path);
  const struct stat before = statusOf(path);
  const QStringList names = listing(dir.path());

  // In pieces, as a UTF-8 save writes.
  const QList<QByteArray> pieces{"ne", "w\r", "\n"};
  const textfile::WriteResult result =
      textfile::writeFile(path, [&pieces, next = 0]() mutable -> QByteArrayView {
        return next < pieces.size() ? QByteArrayView(pieces[next++]) : QByteArrayView();
      });

  QVERIFY(result.ok());
  QCOMPARE(fileContents(path), QByteArray("new\r\n"));
  QCOMPARE(identity(path), identityBefore);
  QCOMPARE(statusOf(path).st_nlink, before.st_nlink);
  QCOMPARE(result.stamp, fileStamp(path));
  QCOMPARE(listing(dir.path()), names);
  if (setup.contains(u"second name"_s)) {
    QCOMPARE(statusOf(path).st_ino, before.st_ino);
    QCOMPARE(fileContents(other), QByteArray("new\r\n"));
  }
  if (setup.contains(u"attribute"_s)) {
    char value[8] = {};
    QCOMPARE(::getxattr(native.constData(), "user.quillmark.test", value, sizeof value), 1);
    QCOMPARE(value[0], '1');
  }
}

// The disk fills up part-way: the earlier contents stay whole, or are put
// back, and no cut-off, temporary or copied file is left behind.
void TestTextFile::shortWriteKeepsEarlierFile_data() {
  QTest::addColumn<QByteArray>("earlier"); // contents; null for no file
  QTest::addColumn<bool>("secondName");    // written in place
  QTest::addColumn<int>("size");

  // A small text sits in a write buffer until it is flushed; a large one
  // goes to the file at once.
  QTest::newRow("small text over an existing file") << QByteArray("old\r\n") << false << 3000;
  QTest::newRow("large text over an existing file") << QByteArray("old\r\n") << false << 1048576;
  QTest::newRow("small text to a new file") << QByteArray() << false << 3000;
  QTest::newRow("in place: the earlier contents are put back")
      << QByteArray("old\r\n") << true << 3000;
  QTest::newRow("in place: earlier contents too large to copy")
      << QByteArray(2000, 'o') << true << 3000;
}

void TestTextFile::shortWriteKeepsEarlierFile() {
  QFETCH(QByteArray, earlier);
  QFETCH(bool, secondName);
  QFETCH(int, size);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  if (!earlier.isNull())
    QVERIFY(putFile(path, earlier));
  if (secondName)
    QVERIFY(::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(dir.filePath(u"other.txt"_s)).constData()) == 0);
  const QStringList names = listing(dir.path());
  const FileStamp before = fileStamp(path);

  textfile::WriteResult result;
  {
    FileSizeLimit limit(1000);
    QVERIFY(limit.active());
    result = textfile::writeFile(path, QByteArray(size, 'x'));
  }

  QCOMPARE(int(result.error), int(Error::WriteFailed));
  QCOMPARE(result.systemError, EFBIG);
  QCOMPARE(result.keptCopy, QString());
  QCOMPARE(listing(dir.path()), names);
  if (!earlier.isNull()) {
    QCOMPARE(fileContents(path), earlier);
    // Put back in place, it is the same file with the same last-write time.
    QCOMPARE(fileStamp(path), before);
  }
}

// As an ordinary user (a child process that drops root's rights): folders
// and files that user may or may not write. Written in place, a file keeps
// its owner and inode, and the copy of its contents goes beside it or to the
// state folder, and is gone afterwards.
void TestTextFile::writeAsOrdinaryUser_data() {
  QTest::addColumn<bool>("folderWritable");
  QTest::addColumn<QString>("file"); // "user's", "user's read-only", "another's", "none"
  QTest::addColumn<int>("error");
  QTest::addColumn<bool>("inPlace");

  QTest::newRow("user's file in a folder the user cannot write to")
      << false << u"user's"_s << int(Error::None) << true;
  QTest::newRow("another's file the user may write, in the user's folder")
      << true << u"another's"_s << int(Error::None) << true;
  QTest::newRow("user's file in the user's folder")
      << true << u"user's"_s << int(Error::None) << false;
  QTest::newRow("read-only file in the user's folder")
      << true << u"user's read-only"_s << int(Error::CannotCreate) << false;
  QTest::newRow("new file in a folder the user cannot write to")
      << false << u"none"_s << int(Error::CannotCreate) << false;
}

void TestTextFile::writeAsOrdinaryUser() {
  QFETCH(bool, folderWritable);
  QFETCH(QString, file);
  QFETCH(int, error);
  QFETCH(bool, inPlace);
  const bool root = ::geteuid() == 0;
  if (file == u"another's"_s && !root)
    QSKIP("only root can make a file of another user's");
  const uid_t user = root ? kNobody : ::geteuid();
  QTemporaryDir base;
  QVERIFY(base.isValid());
  // The user passes through the test's folder into folders of their own.
  QVERIFY(setMode(base.path(), 0755));
  for (QDir up = QFileInfo(base.path()).dir(); !up.isRoot(); up.cdUp()) {
    if (root && !QFileInfo(up.path()).permission(QFile::ExeOther))
      QSKIP(qPrintable(u"another user cannot pass through the temporary folder "_s + up.path()));
  }
  const QString folder = base.filePath(u"folder"_s);
  const QString stateHome = base.filePath(u"state"_s);
  const QString path = QDir(folder).filePath(u"doc.txt"_s);
  QVERIFY(QDir().mkdir(folder) && QDir().mkdir(stateHome));
  QVERIFY(giveTo(folder, user) && giveTo(stateHome, user));
  if (file != u"none"_s) {
    QVERIFY(putFile(path, "old\r\n"));
    QVERIFY(giveTo(path, file == u"another's"_s ? 0 : user));
    QVERIFY(setMode(path, file == u"user's read-only"_s ? 0444 : 0666));
  }
  QVERIFY(setMode(folder, folderWritable ? 0755 : 0555));
  const QString identityBefore = identity(path);
  const struct stat before = statusOf(path);
  const QStringList names = listing(folder);

  QString problem;
  const textfile::WriteResult result =
      writeAsUser([&] { return textfile::writeFile(path, "new\r\n"); }, stateHome, &problem);
  QVERIFY(setMode(folder, 0755)); // so that the folder can go

  QCOMPARE(problem, QString());
  QCOMPARE(int(result.error), error);
  QCOMPARE(result.keptCopy, QString());
  QCOMPARE(listing(folder), names);
  QCOMPARE(listing(QDir(stateHome).filePath(u"quillmark"_s)), QStringList());
  if (file == u"none"_s)
    return;
  QCOMPARE(fileContents(path), result.ok() ? QByteArray("new\r\n") : QByteArray("old\r\n"));
  QCOMPARE(identity(path), identityBefore);
  if (inPlace)
    QCOMPARE(statusOf(path).st_ino, before.st_ino);
}

QTEST_GUILESS_MAIN(TestTextFile)

// A UTF-8 save makes its bytes on a thread of its own; with no thread to be
// had (a user at their limit of processes), it writes the same bytes.
void TestTextFile::utf8SaveWithoutThreads() {
  QTemporaryDir base;
  QVERIFY(base.isValid());
  QVERIFY(setMode(base.path(), 0777));
  const QString path = base.filePath(u"doc.txt"_s);
  // Several pieces' worth.
  const MarkedText text{u"日本語の文章\n"_s.repeated(100000), {}};
  const textfile::FileFormat format = textfile::FileFormat::utf8(true, textfile::LineEnds::CrLf);

  QString problem;
  const textfile::WriteResult result = writeAsUser(
      [&] {
        const rlimit none{1, 1};
        ::setrlimit(RLIMIT_NPROC, &none);
        try {
          std::thread([] {}).join();
          textfile::WriteResult noLimit;
          noLimit.systemError = -1; // the limit did not hold
          return noLimit;
        } catch (const std::system_error&) {
        }
        const textfile::SaveBytes save =
            textfile::saveBytes(text, format, textfile::Unencodable::Refuse);
        return textfile::writeFile(path, save.pieces);
      },
      base.path(), &problem);

  QCOMPARE(problem, QString());
  if (result.systemError == -1)
    QSKIP("this user's limit of processes does not hold for threads");
  QVERIFY(result.ok());
  QCOMPARE(fileContents(path), textfile::encodeUtf8(text.text, text.marks, format).bytes);
}

#include "tst_textfile.moc"
