#include "format/textfile.h"
#include "format/textfileformat.h"
#include "support/filesizelimit.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace qm;
using Qt::StringLiterals::operator""_s;

namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "<cannot read>";
  return file.readAll();
}

bool put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QStringList listing(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

} // namespace

class TestTextFile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void loadedFileSavesBack_data();
  void loadedFileSavesBack();
  void readRefuses_data();
  void readRefuses();
  void replacedFileKeepsPermissions();
  void writeGoesThroughSymbolicLinks_data();
  void writeGoesThroughSymbolicLinks();
  void writeRefuses_data();
  void writeRefuses();
  void shortWriteKeepsEarlierFile_data();
  void shortWriteKeepsEarlierFile();
};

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
}

void TestTextFile::loadedFileSavesBack() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, saved);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  QVERIFY(put(path, file));

  const textfile::ReadResult read = textfile::readFile(path, textfile::kDefaultSizeLimit);
  QVERIFY(read.ok());
  const cp932::EncodeResult encoded = textfile::fromText(read.text);
  QVERIFY(encoded.ok());
  QVERIFY(textfile::writeFile(path, encoded.bytes).ok());

  QCOMPARE(contents(path), saved);
  QCOMPARE(listing(dir.path()), QStringList{u"doc.txt"_s});
}

void TestTextFile::readRefuses_data() {
  QTest::addColumn<QString>("name"); // in the temporary folder, or absolute
  QTest::addColumn<qint64>("limit");
  QTest::addColumn<int>("error");

  using Error = textfile::ReadResult::Error;
  QTest::newRow("missing file") << u"missing.txt"_s << qint64(100) << int(Error::CannotOpen);
  QTest::newRow("folder") << u"folder"_s << qint64(100) << int(Error::CannotOpen);
  QTest::newRow("one byte over the limit") << u"ten.txt"_s << qint64(9) << int(Error::TooLarge);
  QTest::newRow("exactly the limit") << u"ten.txt"_s << qint64(10) << int(Error::None);
  QTest::newRow("endless device stops at the limit")
      << u"/dev/zero"_s << qint64(100000) << int(Error::TooLarge);
}

void TestTextFile::readRefuses() {
  QFETCH(QString, name);
  QFETCH(qint64, limit);
  QFETCH(int, error);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(put(dir.filePath(u"ten.txt"_s), "0123456789"));
  QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));

  const textfile::ReadResult read = textfile::readFile(QDir(dir.path()).filePath(name), limit);
  QCOMPARE(int(read.error), error);
  if (read.ok())
    QCOMPARE(read.text, u"0123456789"_s);
}

void TestTextFile::replacedFileKeepsPermissions() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  QVERIFY(put(path, "old"));
  const QByteArray native = QFile::encodeName(path);
  QCOMPARE(::chmod(native.constData(), 0604), 0);

  QVERIFY(textfile::writeFile(path, "new").ok());

  struct stat st {};
  QCOMPARE(::stat(native.constData(), &st), 0);
  QCOMPARE(st.st_mode & 07777, mode_t(0604));
  QCOMPARE(contents(path), QByteArray("new"));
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
  QVERIFY(put(dir.filePath(u"real.txt"_s), "old"));
  for (const QString& link : links) {
    const QStringList ends = link.split(u'>');
    QVERIFY(QFile::link(ends[1], dir.filePath(ends[0])));
  }

  QVERIFY(textfile::writeFile(dir.filePath(written), "new").ok());

  QCOMPARE(contents(dir.filePath(target)), QByteArray("new"));
  for (const QString& link : links) {
    const QStringList ends = link.split(u'>');
    const QFileInfo info(dir.filePath(ends[0]));
    QVERIFY2(info.isSymLink(), qPrintable(ends[0]));
    QCOMPARE(info.symLinkTarget(), dir.filePath(ends[1]));
  }
}

void TestTextFile::writeRefuses_data() {
  QTest::addColumn<QString>("name");

  QTest::newRow("missing folder") << u"nowhere/doc.txt"_s;
  QTest::newRow("path is a folder") << u"folder"_s;
}

void TestTextFile::writeRefuses() {
  QFETCH(QString, name);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
  QVERIFY(put(dir.filePath(u"folder/inside.txt"_s), "kept"));

  const textfile::WriteResult result = textfile::writeFile(dir.filePath(name), "new");

  QCOMPARE(int(result.error), int(textfile::WriteResult::Error::CannotCreate));
  QCOMPARE(listing(dir.path()), QStringList{u"folder"_s});
  QCOMPARE(contents(dir.filePath(u"folder/inside.txt"_s)), QByteArray("kept"));
}

// The disk fills up part-way: the earlier file stays whole, no cut-off or
// temporary file is left behind.
void TestTextFile::shortWriteKeepsEarlierFile_data() {
  QTest::addColumn<bool>("existing");
  QTest::addColumn<int>("size");

  // A small text sits in Qt's write buffer until it is flushed; a large one
  // goes to the file at once.
  QTest::newRow("small text over an existing file") << true << 3000;
  QTest::newRow("large text over an existing file") << true << 1024 * 1024;
  QTest::newRow("small text to a new file") << false << 3000;
}

void TestTextFile::shortWriteKeepsEarlierFile() {
  QFETCH(bool, existing);
  QFETCH(int, size);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(u"doc.txt"_s);
  if (existing)
    QVERIFY(put(path, "old\r\n"));
  const QStringList before = listing(dir.path());

  textfile::WriteResult result;
  {
    FileSizeLimit limit(1000);
    QVERIFY(limit.active());
    result = textfile::writeFile(path, QByteArray(size, 'x'));
  }

  QCOMPARE(int(result.error), int(textfile::WriteResult::Error::WriteFailed));
  QCOMPARE(result.systemError, EFBIG);
  QCOMPARE(listing(dir.path()), before);
  if (existing)
    QCOMPARE(contents(path), QByteArray("old\r\n"));
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
