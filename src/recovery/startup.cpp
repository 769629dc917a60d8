#include "recovery/startup.h"

#include "document/document.h"
#include "document/documentfile.h"
#include "format/filestamp.h"
#include "format/textfile.h"
#include "platform/messageboxes.h"
#include "platform/textarea.h"
#include "recovery/replay.h"

#include <QDateTime>
#include <QFile>

namespace qm::journal {

namespace {

QString unusableMessage(BaseProblem problem, const State& state, const QString& aside) {
  switch (problem) {
  case BaseProblem::FileMissing:
    return QStringLiteral("ファイル %1 を読めないため、前回の編集内容を復元できません。記録は %2 "
                          "に残しました")
        .arg(state.caption, aside);
  case BaseProblem::FileChanged:
    return QStringLiteral("ファイル %1 が変更されたため、前回の編集内容を復元できません。記録は "
                          "%2 に残しました")
        .arg(state.caption, aside);
  case BaseProblem::None:
    break;
  }
  return QStringLiteral("前回の編集内容の記録を読み取れないため、復元できません。記録は %1 "
                        "に残しました")
      .arg(aside);
}

// The part of a journal after its last intact record could not be read;
// the journal, set aside at `aside`, keeps it.
QString damagedMessage(const Contents& contents, qint64 fileSize, bool restored,
                       const QString& aside) {
  const QString intactUntil = QDateTime::fromMSecsSinceEpoch(contents.lastState().changedAt)
                                  .toLocalTime()
                                  .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  const QString what =
      QStringLiteral("前回の編集内容の記録の一部 (%1 より後の %2 バイト) が読み取れません。")
          .arg(intactUntil, QString::number(fileSize - contents.goodLength));
  const QString done = restored ? QStringLiteral("読み取れた所までを復元しました。")
                                : QStringLiteral("その部分の編集は復元できません。");
  return what + done + QStringLiteral("記録は %1 に残しました").arg(aside);
}

} // namespace

BaseProblem restoreInto(const Journaled& journaled, const Contents& contents) {
  Restored restored;
  const BaseProblem problem = replay(contents, &restored);
  if (problem != BaseProblem::None)
    return problem;
  TextArea* document = journaled.document();
  journaled.areas[1]->model()->loadText(restored.texts[1]);
  journaled.areas[2]->model()->loadText(restored.texts[2]);
  document->model()->loadText(restored.texts[0]);
  // Not saved since: closing asks about it again.
  document->model()->setModified();
  journaled.file->restore(restored.state.caption, restored.state.documentIsFile,
                          restored.state.stamp, restored.state.format);
  // Work restored on a file that a zero byte cuts short: Save asks too.
  if (restored.state.documentIsFile)
    journaled.file->setCut(fileStamp(restored.state.caption),
                           textfile::bytesLeftOut(restored.state.caption));
  document->selectRange(restored.state.anchor, restored.state.caret);
  return BaseProblem::None;
}

std::unique_ptr<Journal> startJournal(const Journaled& journaled, QWidget* window,
                                      const QString& path) {
  const Folder folder(path);
  if (!folder.prepare())
    return nullptr;
  // Locks still held here are given up on return: those journals wait for
  // the next start.
  std::vector<Folder::LeftOver> leftOvers = folder.claimLeftOvers();
  for (Folder::LeftOver& journal : leftOvers) {
    QFile file(journal.path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const Contents contents = parse(bytes);
    if (contents.status != Contents::Status::Ok) {
      showError(window, unusableMessage(BaseProblem::None, {}, folder.setAside(journal)));
      continue;
    }
    // A journal with a part that cannot be read is never removed: what it
    // holds there may be the user's work, which someone may yet get back.
    auto tellDamage = [&](bool restored) {
      showError(window, damagedMessage(contents, bytes.size(), restored, folder.setAside(journal)));
    };
    if (!holdsUnsavedWork(contents)) {
      if (contents.damaged)
        tellDamage(false);
      else
        folder.discard(journal);
      continue;
    }
    const State& state = contents.lastState();
    const SaveAnswer answer = askToRestore(window, state.caption, state.documentIsFile,
                                           QDateTime::fromMSecsSinceEpoch(state.changedAt));
    if (answer == SaveAnswer::Cancel)
      break;
    if (answer == SaveAnswer::No) {
      if (contents.damaged)
        tellDamage(false);
      else
        folder.discard(journal);
      continue;
    }
    const BaseProblem problem = restoreInto(journaled, contents);
    if (problem != BaseProblem::None) {
      showError(window, unusableMessage(problem, state, folder.setAside(journal)));
      continue;
    }
    if (!contents.damaged)
      return Journal::resume(journaled, std::move(journal), contents);
    // Going on with it would cut off the part that cannot be read: it is set
    // aside whole, and a new journal starts from what was restored.
    tellDamage(true);
    std::unique_ptr<Journal> fresh = Journal::start(journaled, folder);
    if (fresh)
      fresh->flush();
    return fresh;
  }
  return Journal::start(journaled, folder);
}

} // namespace qm::journal
