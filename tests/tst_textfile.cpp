#include "format/textfile.h"
#include "format/textfileformat.h"
#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/specialfiles.h"

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;
using Qt::StringLiterals::operator""_s;
using Error = textfile::WriteResult::Error;

namespace {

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

// Writes `bytes` to `path` in a child process that runs as an ordinary user:
// `kNobody` when the test runs as root, else the user running it, with
// `stateHome` as its state folder's base. `problem` says why the child did
// not report.
textfile::WriteResult writeAsUser(const QString& path, const QByteArray& bytes,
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
    const textfile::WriteResult result = textfile::writeFile(path, bytes);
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
  void readRefuses_data();
  void readRefuses();
  void readTakesOnlyRegularFiles_data();
  void readTakesOnlyRegularFiles();
  void readReportsProgress_data();
  void readReportsProgress();
  void writeGoesThroughSymbolicLinks_data();
  void writeGoesThroughSymbolicLinks();
  void writeRefuses_data();
  void writeRefuses();
  void writeKeepsIdentity_data();
  void writeKeepsIdentity();
  void shortWriteKeepsEarlierFile_data();
  void shortWriteKeepsEarlierFile();
  void writeAsOrdinaryUser_data();
  void writeAsOrdinaryUser();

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
  QVERIFY(putFile(path, "old\r\n"));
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

  const textfile::WriteResult result = textfile::writeFile(path, "new\r\n");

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
  const textfile::WriteResult result = writeAsUser(path, "new\r\n", stateHome, &problem);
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
#include "tst_textfile.moc"
