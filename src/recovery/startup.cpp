#include "recovery/startup.h"

#include "document/document.h"
#include "document/documentfile.h"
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
                          restored.state.stamp);
  document->selectRange(restored.state.anchor, restored.state.caret);
  return BaseProblem::None;
}

std::unique_ptr<Journal> startJournal(const Journaled& journaled, QWidget* window,
                                      const QString& path) {
  const Folder folder(path);
  if (!folder.prepare()) {
    qWarning("No recovery journal: the folder %s cannot be used", qPrintable(path));
    return nullptr;
  }
  // Locks still held here are given up on return: those journals wait for
  // the next start.
  std::vector<Folder::LeftOver> leftOvers = folder.claimLeftOvers();
  for (Folder::LeftOver& journal : leftOvers) {
    QFile file(journal.path);
    const Contents contents = parse(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    file.close();
    if (contents.status != Contents::Status::Ok) {
      showError(window, unusableMessage(BaseProblem::None, {}, folder.setAside(journal)));
      continue;
    }
    if (!holdsUnsavedWork(contents)) {
      folder.discard(journal);
      continue;
    }
    const State& state = contents.lastState();
    const SaveAnswer answer = askToRestore(window, state.caption, state.documentIsFile,
                                           QDateTime::fromMSecsSinceEpoch(state.changedAt));
    if (answer == SaveAnswer::Cancel)
      break;
    if (answer == SaveAnswer::No) {
      folder.discard(journal);
      continue;
    }
    const BaseProblem problem = restoreInto(journaled, contents);
    if (problem != BaseProblem::None) {
      showError(window, unusableMessage(problem, state, folder.setAside(journal)));
      continue;
    }
    return Journal::resume(journaled, std::move(journal), contents);
  }
  return Journal::start(journaled, folder);
}

} // namespace qm::journal
