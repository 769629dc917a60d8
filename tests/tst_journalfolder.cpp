// The folder of the recovery journals as an ordinary user finds it: the
// journals go only into a folder of the user's own, readable by the user
// alone; a folder that another user owns is never used, however open.

#include "recovery/journalfolder.h"

#include <cerrno>
#include <grp.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Qt::StringLiterals::operator""_s;

namespace {

// The user the cases run as; the test runs as root to set them up.
constexpr uid_t kNobody = 65534;

bool setOwner(const QString& path, uid_t owner, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

mode_t modeOf(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

uid_t ownerOf(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_uid : uid_t(-1);
}

// Prepares the folder at `path` and claims a journal there in a child that
// runs as `kNobody`: "used", "refused", or what went wrong.
QString prepareAsNobody(const QString& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(2);
    const qm::journal::Folder folder(path);
    if (!folder.prepare())
      ::_exit(1);
    QString id;
    ::_exit(folder.claimNew(&id) ? 0 : 3);
  }
  if (child < 0)
    return u"no child"_s;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status))
    return u"the child ended with status %1"_s.arg(status);
  switch (WEXITSTATUS(status)) {
  case 0:
    return u"used"_s;
  case 1:
    return u"refused"_s;
  case 2:
    return u"could not become an ordinary user"_s;
  default:
    return u"prepared, but no journal could be claimed"_s;
  }
}

} // namespace

class TestJournalFolder : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void onlyTheUsersOwnFolder_data();
  void onlyTheUsersOwnFolder();
};

void TestJournalFolder::onlyTheUsersOwnFolder_data() {
  QTest::addColumn<bool>("folderExists");
  QTest::addColumn<bool>("folderIsTheUsers");
  QTest::addColumn<int>("folderMode");
  QTest::addColumn<bool>("parentIsTheUsers");
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<int>("modeAfter"); // 0: no folder
  QTest::newRow("the user's, open to others") << true << true << 0755 << true << u"used"_s << 0700;
  QTest::newRow("another user's, open to all") << true << false << 0777 << true << u"refused"_s
                                               << 0777;
  QTest::newRow("another user's, closed") << true << false << 0700 << true << u"refused"_s << 0700;
  QTest::newRow("made in the user's folder") << false << false << 0 << true << u"used"_s << 0700;
  QTest::newRow("cannot be made") << false << false << 0 << false << u"refused"_s << 0;
}

void TestJournalFolder::onlyTheUsersOwnFolder() {
  if (::geteuid() != 0)
    QSKIP("needs root, to give the folders their owners");
  QFETCH(bool, folderExists);
  QFETCH(bool, folderIsTheUsers);
  QFETCH(int, folderMode);
  QFETCH(bool, parentIsTheUsers);
  QFETCH(QString, outcome);
  QFETCH(int, modeAfter);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // The temporary folder itself is root's alone; the user gets into it.
  QVERIFY(setOwner(dir.path(), 0, 0755));
  const QString parent = dir.filePath(u"data"_s);
  QVERIFY(QDir().mkdir(parent));
  QVERIFY(setOwner(parent, parentIsTheUsers ? kNobody : 0, 0755));
  const QString folder = parent + u"/recovery"_s;
  if (folderExists) {
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(setOwner(folder, folderIsTheUsers ? kNobody : 0, mode_t(folderMode)));
  }

  QCOMPARE(prepareAsNobody(folder), outcome);
  QCOMPARE(int(modeOf(folder)), modeAfter);
  if (outcome == u"used"_s)
    QCOMPARE(ownerOf(folder), kNobody);
}

QTEST_GUILESS_MAIN(TestJournalFolder)
#include "tst_journalfolder.moc"
