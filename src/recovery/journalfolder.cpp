/*
 * Finds, claims and disposes of the journals in one folder, each paired by its id with a lock file
 * that a running instance holds. A claim hands the held lock to the caller, and the journal is
 * taken for as long as that QLockFile lives. Disposal changes the journal first and gives up the
 * lock last, so no other instance can claim it halfway.
 */
#include "recovery/journalfolder.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm::journal {

namespace {

const QString kJournalSuffix = QStringLiteral(".journal");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kNewSuffix = QStringLiteral(".journal.new");
// Does not end in ".journal", so claimLeftOvers() passes over a journal set aside.
const QString kAsideSuffix = QStringLiteral(".journal.unreadable");

// A lock that never goes stale by age: an instance may run for weeks.
std::unique_ptr<QLockFile> tryLock(const QString& path) {
  auto lock = std::make_unique<QLockFile>(path);
  // Zero turns off only the age test: a lock whose process is gone can still be taken over, which
  // makes a crashed instance's journal claimable.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0))
    return nullptr;
  return lock;
}

} // namespace

Folder::Folder(QString path) : m_path(std::move(path)) {}

QString Folder::defaultPath() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("recovery"));
}

QString Folder::journalPath(const QString& id) const {
  return QDir(m_path).filePath(id + kJournalSuffix);
}

QString Folder::lockPath(const QString& id) const {
  return QDir(m_path).filePath(id + kLockSuffix);
}

bool Folder::prepare() const {
  if (m_path.isEmpty() || !QDir().mkpath(m_path))
    return false;
  if (!QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return false;
  const QFileInfo info(m_path);
  return info.isDir() && info.isWritable();
}

std::vector<Folder::LeftOver> Folder::claimLeftOvers() const {
  std::vector<LeftOver> found;
  const QDir dir(m_path);
  const QStringList journals =
      dir.entryList({QLatin1Char('*') + kJournalSuffix}, QDir::Files | QDir::Hidden);
  for (const QString& name : journals) {
    const QString id = name.chopped(kJournalSuffix.size());
    // The lock comes before the removal below, as a running instance may be in the middle of its
    // rewrite.
    std::unique_ptr<QLockFile> lock = tryLock(lockPath(id));
    if (!lock)
      continue; // its instance is running
    // A rewrite that a crash cut short: the journal beside it is whole.
    QFile::remove(dir.filePath(id + kNewSuffix));
    const QString path = journalPath(id);
    found.push_back({id, path, QFileInfo(path).lastModified(), std::move(lock)});
  }
  // Locks whose instance never wrote a journal, or whose journal went.
  for (const QString& name : dir.entryList({QLatin1Char('*') + kLockSuffix}, QDir::Files)) {
    const QString id = name.chopped(kLockSuffix.size());
    // An instance that has not written its journal yet still holds its lock, so the attempt fails
    // and the lock stays.
    if (!QFileInfo::exists(journalPath(id)))
      tryLock(lockPath(id)); // taken and at once given up, which removes it
  }
  std::sort(found.begin(), found.end(),
            [](const LeftOver& a, const LeftOver& b) { return a.lastWritten > b.lastWritten; });
  return found;
}

std::unique_ptr<QLockFile> Folder::claimNew(QString* id) const {
  // The process id tells apart instances started in the same second; further journals of one
  // process get "-1" to "-99" added.
  const QString stem = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                       QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString candidate =
        attempt == 0 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
    // A journal can outlast its lock, so a free lock alone does not make the id new.
    if (QFileInfo::exists(journalPath(candidate)))
      continue;
    if (std::unique_ptr<QLockFile> lock = tryLock(lockPath(candidate))) {
      *id = candidate;
      return lock;
    }
  }
  return nullptr;
}

void Folder::discard(LeftOver& journal) const {
  QFile::remove(journal.path);
  journal.lock.reset();
}

QString Folder::setAside(LeftOver& journal) const {
  const QString aside = QDir(m_path).filePath(journal.id + kAsideSuffix);
  // QFile::rename() does not overwrite, so an earlier file of that name has to go first.
  QFile::remove(aside);
  // If the rename fails, the journal keeps its name and the next claimLeftOvers() finds it again.
  const QString result = QFile::rename(journal.path, aside) ? aside : journal.path;
  journal.lock.reset();
  return result;
}

} // namespace qm::journal
