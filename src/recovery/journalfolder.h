#pragma once

// The folder that holds the recovery journals, one for each running
// instance of the program. Widget-free.
//
//   <id>.journal           a journal
//   <id>.lock              its lock, held by the instance that writes it
//   <id>.journal.new       a rewrite of it on its way in
//   <id>.journal.unreadable  a journal that could not be read, set aside
//
// The lock (QLockFile) names the process that holds it, and the machine and
// the boot it runs in; the lock counts as abandoned when that process is
// gone, or the machine has started again since, and is then taken over.

#include <memory>
#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <vector>

namespace qm::journal {

class Folder {
public:
  explicit Folder(QString path);

  // The user's own: the program's data folder, "recovery" in it.
  static QString defaultPath();

  const QString& path() const { return m_path; }
  QString journalPath(const QString& id) const;
  QString lockPath(const QString& id) const;

  // Makes the folder, readable by the user alone; false when it cannot be
  // made or written.
  bool prepare() const;

  // A journal left by an instance that no longer runs, with its lock now
  // held here.
  struct LeftOver {
    QString id;
    QString path;
    QDateTime lastWritten;
    std::unique_ptr<QLockFile> lock;
  };
  // Every journal whose writer is gone, the last written first. Locks left
  // without a journal are cleared on the way.
  std::vector<LeftOver> claimLeftOvers() const;

  // A fresh id with its lock held, for this instance's own journal.
  std::unique_ptr<QLockFile> claimNew(QString* id) const;

  // Removes the journal and gives up its lock.
  void discard(LeftOver& journal) const;
  // Renames the journal so that no start offers it again, and gives up its
  // lock; returns the new path, or the old one when it could not be renamed.
  QString setAside(LeftOver& journal) const;

private:
  QString m_path;
};

} // namespace qm::journal
