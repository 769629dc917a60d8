#include "recovery/journal.h"

#include "document/document.h"
#include "document/documentfile.h"
#include "platform/textarea.h"
#include "recovery/journalwriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace qm::journal {

namespace {

qsizetype snapshotLimit = qsizetype(1) << 20;

// Edits are worth a rewrite once they take up this much, and twice what the
// texts themselves would.
constexpr qint64 kCompactionFloor = qint64(1) << 20; // bytes

} // namespace

void Journal::setSnapshotLimit(qsizetype characters) {
  snapshotLimit = characters;
}

Journal::Journal(const Journaled& journaled, QString path, std::unique_ptr<QLockFile> lock)
    : m_journaled(journaled), m_path(std::move(path)), m_lock(std::move(lock)),
      m_writer(std::make_unique<Writer>(m_path)) {
  for (TextArea* area : m_journaled.areas)
    Q_ASSERT(area);
  Q_ASSERT(m_journaled.file);
  m_timer.setSingleShot(true);
  m_timer.setInterval(kFlushInterval);
  connect(&m_timer, &QTimer::timeout, this, &Journal::flush);
  Writer::Listener listener;
  listener.baseLost = [this] {
    rebaseFromTexts();
    flush();
  };
  listener.fileBase = [this](const FileBase& file) { watchFileBase(file); };
  listener.keepingUp = [this](bool keepingUp) {
    // Space may come free while the user does not type.
    if (keepingUp)
      m_retryTimer.stop();
    else
      m_retryTimer.start();
    Q_EMIT keepingUpChanged(keepingUp);
  };
  m_retryTimer.setInterval(kRetryInterval);
  connect(&m_retryTimer, &QTimer::timeout, this, [this] { m_writer->retry(); });
  m_writer->setListener(this, std::move(listener));
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &Journal::fileBaseChanged);
  m_changedAt = QDateTime::currentMSecsSinceEpoch();
}

std::unique_ptr<Journal> Journal::start(const Journaled& journaled, const Folder& folder) {
  QString id;
  std::unique_ptr<QLockFile> lock = folder.claimNew(&id);
  if (!lock)
    return nullptr;
  std::unique_ptr<Journal> journal(new Journal(journaled, folder.journalPath(id), std::move(lock)));
  journal->rebaseFromTexts();
  Q_ASSERT(journal->m_pendingBase);
  journal->m_written = journal->m_pendingBase->base.state;
  journal->connectJournaled();
  return journal;
}

std::unique_ptr<Journal> Journal::resume(const Journaled& journaled, Folder::LeftOver left,
                                         const Contents& contents) {
  std::unique_ptr<Journal> journal(new Journal(journaled, left.path, std::move(left.lock)));
  journal->m_writer->resume(contents.goodLength);
  if (contents.base.fromFile)
    journal->watchFileBase(contents.base.file);
  for (int area = 0; area < kAreaCount; ++area)
    journal->m_lengths[size_t(area)] = contents.base.length(area);
  for (const Contents::Entry& entry : contents.entries) {
    if (entry.isEdit)
      journal->m_lengths[size_t(entry.edit.area)] +=
          entry.edit.inserted.text.size() - entry.edit.removed;
  }
  journal->m_written = contents.lastState();
  journal->m_changedAt = journal->m_written.changedAt;
  journal->m_recordBytes = contents.goodLength;
  journal->connectJournaled();
  // Restoring set the modified flag and the caret: on record soon.
  journal->m_timer.start();
  return journal;
}

Journal::~Journal() {
  if (m_abandoned)
    return;
  m_writer->stop(false);
  QFile::remove(m_path);
  QFile::remove(m_path + QStringLiteral(".new"));
}

void Journal::abandon() {
  flush();
  m_writer->stop(true);
  m_lock.reset();
  m_abandoned = true;
  m_timer.stop();
  m_retryTimer.stop();
  for (int i = 0; i < kAreaCount; ++i) {
    disconnect(area(i), nullptr, this, nullptr);
    disconnect(area(i)->model(), nullptr, this, nullptr);
  }
  disconnect(m_journaled.file, nullptr, this, nullptr);
}

void Journal::keepForNextStart(int milliseconds) {
  if (m_abandoned)
    return;
  flush();
  m_writer->waitUntilIdleFor(milliseconds);
}

void Journal::waitForWriter() {
  m_writer->waitUntilIdle();
}

TextArea* Journal::area(int index) const {
  Q_ASSERT(index >= 0 && index < kAreaCount);
  return m_journaled.areas[size_t(index)];
}

void Journal::connectJournaled() {
  for (int i = 0; i < kAreaCount; ++i) {
    connect(area(i)->model(), &Document::edited, this,
            [this, i](qsizetype from, qsizetype removed, qsizetype added) {
              edited(i, from, removed, added);
            });
    connect(area(i)->model(), &Document::loaded, this,
            [this, i](const MarkedText& text) { loaded(i, text); });
  }
  // A moved caret is written with the next edit, or on its own a little
  // later; it is no change of the document.
  connect(m_journaled.document(), &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (!m_timer.isActive())
      m_timer.start();
  });
  connect(m_journaled.file, &DocumentFile::pathChanged, this, [this] { noteChange(); });
  connect(m_journaled.file, &DocumentFile::written, this, &Journal::written);
}

State Journal::currentState() const {
  State state;
  state.changedAt = m_changedAt;
  const TextArea* document = m_journaled.document();
  state.caption = m_journaled.file->path();
  state.documentIsFile = m_journaled.file->isFile();
  state.stamp = m_journaled.file->stamp();
  state.format = m_journaled.file->format();
  state.modified = document->model()->isModified();
  state.anchor = document->anchorPosition();
  state.caret = document->caretPosition();
  return state;
}

Base Journal::baseFromTexts() {
  Base base;
  for (int i = 0; i < kAreaCount; ++i) {
    base.texts[size_t(i)] = area(i)->model()->markedText();
    m_lengths[size_t(i)] = base.texts[size_t(i)].text.size();
  }
  base.state = currentState();
  return base;
}

void Journal::rebaseFromTexts() {
  m_pendingBase = PendingBase{baseFromTexts(), QString(), false};
  m_edits.clear();
  watchFileBase({});
}

void Journal::watchFileBase(const FileBase& file) {
  if (!m_watcher.files().isEmpty())
    m_watcher.removePaths(m_watcher.files());
  m_fileBase = file;
  if (file.path.isEmpty())
    return;
  m_watcher.addPath(file.path);
  // The file may have changed between the look the base was made from and
  // the watch, which tells only of changes from now on.
  fileBaseChanged(file.path);
}

// The file the journal's base names changed, or maybe only its watch: a
// file replaced by a rename is no longer watched.
void Journal::fileBaseChanged(const QString& path) {
  if (m_fileBase.path.isEmpty() || path != m_fileBase.path)
    return;
  const QFileInfo info(path);
  if (info.isFile() && info.size() == m_fileBase.size &&
      info.lastModified().toMSecsSinceEpoch() == m_fileBase.modifiedAt) {
    if (!m_watcher.files().contains(path))
      m_watcher.addPath(path);
    return;
  }
  // The journal's edits no longer fit the file: it starts afresh from the
  // texts, which takes a copy of the document once.
  rebaseFromTexts();
  flush();
}

void Journal::noteChange() {
  m_changedAt = QDateTime::currentMSecsSinceEpoch();
  if (!m_timer.isActive())
    m_timer.start();
}

// The inserted text is taken now, while it is there: a few characters for
// a key press.
void Journal::edited(int index, qsizetype from, qsizetype removed, qsizetype added) {
  MarkedText inserted = area(index)->model()->markedRange(from, from + added);
  m_lengths[size_t(index)] += added - removed;
  noteChange();
  if (!m_edits.empty()) {
    Edit& last = m_edits.back();
    // Typing on where the last insertion ended makes that one longer.
    if (last.area == index && removed == 0 && from == last.from + last.inserted.text.size()) {
      last.inserted.append(inserted);
      return;
    }
  }
  m_edits.push_back({index, from, removed, std::move(inserted)});
}

void Journal::loaded(int index, const MarkedText& text) {
  noteChange();
  if (index != 0) {
    // A holding area loaded whole: an edit like any other.
    m_edits.push_back({index, 0, m_lengths[size_t(index)], text});
    m_lengths[size_t(index)] = text.text.size();
    return;
  }
  // The document starts afresh. Which file it was read from is known once
  // Open has set the caption, by the next flush.
  Base base;
  base.texts[0] = text;
  for (int i = 1; i < kAreaCount; ++i)
    base.texts[size_t(i)] = area(i)->model()->markedText();
  base.state = currentState();
  m_pendingBase = PendingBase{std::move(base), QString(), true};
  m_edits.clear();
  m_lengths[0] = text.text.size();
  watchFileBase({});
}

void Journal::written(const QString& path, const MarkedText& text) {
  Base base;
  base.texts[0] = text;
  for (int i = 1; i < kAreaCount; ++i)
    base.texts[size_t(i)] = area(i)->model()->markedText();
  base.saved = true;
  base.state = currentState();
  PendingBase pending{std::move(base), QString(), false};
  if (text.text.size() > snapshotLimit)
    pending.filePath = path;
  m_pendingBase = std::move(pending);
  m_edits.clear();
  m_lengths[0] = text.text.size();
  // Until the writer names the new base, the old file's changes (this very
  // save among them) are no concern.
  watchFileBase({});
  flush();
}

void Journal::flush() {
  m_timer.stop();
  if (m_pendingBase) {
    PendingBase& pending = *m_pendingBase;
    if (pending.fromLoad && m_journaled.file->isFile() &&
        pending.base.texts[0].text.size() > snapshotLimit)
      pending.filePath = m_journaled.file->path();
    m_written = pending.base.state;
    m_writer->rebase({std::move(pending.base), pending.filePath});
    m_pendingBase.reset();
    m_recordBytes = 0;
  }
  const State now = currentState();
  if (m_edits.empty() && now == m_written)
    return;
  // About what the records take: texts in UTF-16 and some numbers.
  m_recordBytes += 64 + 2 * now.caption.size();
  for (const Edit& edit : m_edits)
    m_recordBytes += 40 + 2 * edit.inserted.text.size() + 6 * qint64(edit.inserted.marks.size());
  m_writer->append(std::exchange(m_edits, {}), now);
  m_written = now;
  qint64 characters = 0;
  for (qsizetype length : m_lengths)
    characters += length;
  if (m_recordBytes > qMax(kCompactionFloor, 4 * characters)) {
    m_writer->compact();
    m_recordBytes = 0;
  }
}

} // namespace qm::journal
