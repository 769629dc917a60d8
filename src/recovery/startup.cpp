#include "recovery/startup.h"

#include "platform/messageboxes.h"
#include "platform/notice.h"
#include "platform/textarea.h"
#include "recovery/replay.h"
#include "window/quillmark.h"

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

BaseProblem restoreInto(TQuillmark* window, const Contents& contents) {
  Restored restored;
  const BaseProblem problem = replay(contents, &restored);
  if (problem != BaseProblem::None)
    return problem;
  window->Memo2->loadText(restored.texts[1]);
  window->Memo3->loadText(restored.texts[2]);
  window->Memo1->loadText(restored.texts[0]);
  // Not saved since: closing asks about it again.
  window->Memo1->document()->setModified(true);
  window->setDocumentPath(restored.state.caption, restored.state.documentIsFile,
                          restored.state.stamp);
  window->Memo1->selectRange(restored.state.anchor, restored.state.caret);
  return BaseProblem::None;
}

namespace {

// The journal to keep from now on: one left over and restored, or a new one.
std::unique_ptr<Journal> offerLeftOvers(TQuillmark* window, const Folder& folder) {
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
    const BaseProblem problem = restoreInto(window, contents);
    if (problem != BaseProblem::None) {
      showError(window, unusableMessage(problem, state, folder.setAside(journal)));
      continue;
    }
    if (!contents.damaged)
      return Journal::resume(window, std::move(journal), contents);
    // Going on with it would cut off the part that cannot be read: it is set
    // aside whole, and a new journal starts from what was restored.
    tellDamage(true);
    std::unique_ptr<Journal> fresh = Journal::start(window, folder);
    if (fresh)
      fresh->flush();
    return fresh;
  }
  return Journal::start(window, folder);
}

const QString kNoJournal =
    QStringLiteral("編集内容の記録をフォルダ %1 に作れません。プログラムが異常終了すると、"
                   "保存していない編集内容は失われます");
const QString kJournalBehind =
    QStringLiteral("編集内容の記録をディスクに書き込めません (空き容量かファイルサイズの制限を"
                   "確かめてください)。書き込めるようになるまで、プログラムが異常終了すると最近の"
                   "編集内容は失われます");
const QString kJournalCaughtUp = QStringLiteral("編集内容の記録の書き込みが元に戻りました");

} // namespace

std::unique_ptr<Journal> startJournal(TQuillmark* window, const QString& path) {
  const Folder folder(path);
  std::unique_ptr<Journal> journal;
  if (folder.prepare())
    journal = offerLeftOvers(window, folder);
  if (!journal) {
    showNotice(window, kNoJournal.arg(path));
    return nullptr;
  }
  QObject::connect(journal.get(), &Journal::keepingUpChanged, window, [window](bool keepingUp) {
    if (keepingUp)
      showPassingNotice(window, kJournalCaughtUp);
    else
      showNotice(window, kJournalBehind);
  });
  return journal;
}

} // namespace qm::journal
