#pragma once

// The recovery journal of one window: everything typed into its three text
// areas, its caption, modified flag and caret, kept in a file so that a
// crash, a kill or a power cut loses at most the last second or two.
//
// It records edits, not texts: the text areas report each change as it
// happens, and the change goes into a short list at once; a timer hands the
// list to the writer's thread a second later, which appends it to the file
// and waits for the disk. Loading a file or saving starts the journal
// afresh from a base: the document's text as the file it came from or went
// to (when that file holds exactly it), or the text itself for a small
// document. A base that names a file holds only as long as Open reads the
// same text from it (a hash of that text and its marks tells): when another
// program changes it, the journal starts afresh
// from the texts themselves. When the edits outgrow the texts, the writer
// rewrites the journal as a base of the texts as they are.

#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"

#include <array>
#include <memory>
#include <optional>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <vector>

namespace qm {
class DocumentFile;
class TextArea;
} // namespace qm

namespace qm::journal {

class Writer;

// What one journal follows, and what a restore writes into: the three text
// areas in the journal's order (the document, the top holding area, the
// bottom one) and the document's file state.
struct Journaled {
  std::array<TextArea*, kAreaCount> areas{};
  DocumentFile* file = nullptr;

  TextArea* document() const { return areas[0]; }
};

class Journal : public QObject {
  Q_OBJECT
public:
  // How long an edit waits before it is written.
  static constexpr int kFlushInterval = 1000; // milliseconds
  // How often a journal that could not write tries again by itself.
  static constexpr int kRetryInterval = 5000; // milliseconds

  // Journals `journaled` in a new journal in `folder`, from its texts as
  // they are now; nullptr when no journal can be made there. Nothing is
  // written before the first change.
  static std::unique_ptr<Journal> start(const Journaled& journaled, const Folder& folder);
  // Goes on with a journal that was just restored into `journaled`: its
  // intact part stays, and the lock passes to the new journal.
  static std::unique_ptr<Journal> resume(const Journaled& journaled, Folder::LeftOver journal,
                                         const Contents& contents);

  // The clean end: the journal and its lock are removed.
  ~Journal() override;

  // What a crash leaves behind: everything so far written, the journal kept
  // and its lock given up.
  void abandon();

  // The program ends without closing its window (a signal, the display gone):
  // what waits is written, for at most `milliseconds`, and the journal stays
  // for the next start. Returns at once when the journal was abandoned.
  void keepForNextStart(int milliseconds);

  QString path() const { return m_path; }
  // Hands what is waiting to the writer now, as the timer would.
  void flush();
  // Blocks until the writer has done everything handed to it.
  void waitForWriter();

  // Documents of up to this many characters go into the journal whole;
  // larger ones by the file they were read from or saved to.
  static void setSnapshotLimit(qsizetype characters);

Q_SIGNALS:
  // The journal could not write what the window holds (a full disk, a file
  // size limit): a crash now loses the edits since. Told once, and again
  // only after it has caught up (true) and failed again.
  void keepingUpChanged(bool keepingUp);

private:
  Journal(const Journaled& journaled, QString path, std::unique_ptr<QLockFile> lock);
  void connectJournaled();
  TextArea* area(int index) const;
  State currentState() const;
  Base baseFromTexts();
  void noteChange();
  void edited(int area, qsizetype from, qsizetype removed, qsizetype added);
  void loaded(int area, const MarkedText& text);
  void written(const QString& path, const MarkedText& text);
  void rebaseFromTexts();
  void watchFileBase(const FileBase& file);
  void fileBaseChanged(const QString& path);

  Journaled m_journaled;
  QString m_path;
  std::unique_ptr<QLockFile> m_lock;
  std::unique_ptr<Writer> m_writer;
  QTimer m_timer;
  QTimer m_retryTimer; // while writing fails: tries again without an edit
  QFileSystemWatcher m_watcher;
  FileBase m_fileBase; // the file the journal's base names, if any

  // What the writer is to start afresh from at the next flush, if anything.
  struct PendingBase {
    Base base;
    QString filePath;
    bool fromLoad = false; // the file it came from is still to be named
  };
  std::optional<PendingBase> m_pendingBase;
  std::vector<Edit> m_edits; // since the last flush
  State m_written;           // the state last handed to the writer
  qint64 m_changedAt = 0;
  std::array<qsizetype, kAreaCount> m_lengths{};
  qint64 m_recordBytes = 0; // records handed over since the last base
  bool m_abandoned = false;
};

} // namespace qm::journal
