// The recovery journal at start, and what the window's notice line says of
// it: the journal itself knows nothing of the window.

#include "platform/notice.h"
#include "recovery/journal.h"
#include "recovery/startup.h"
#include "window/quillmark.h"

namespace {

const QString kNoJournal =
    QStringLiteral("編集内容の記録をフォルダ %1 に作れません。プログラムが異常終了すると、"
                   "保存していない編集内容は失われます");
const QString kJournalBehind =
    QStringLiteral("編集内容の記録をディスクに書き込めません (空き容量かファイルサイズの制限を"
                   "確かめてください)。書き込めるようになるまで、プログラムが異常終了すると最近の"
                   "編集内容は失われます");
const QString kJournalCaughtUp = QStringLiteral("編集内容の記録の書き込みが元に戻りました");

} // namespace

std::unique_ptr<qm::journal::Journal> TQuillmark::startJournal(const QString& folder) {
  std::unique_ptr<qm::journal::Journal> journal =
      qm::journal::startJournal(journaled(), this, folder);
  if (!journal) {
    qm::showNotice(this, kNoJournal.arg(folder));
    return nullptr;
  }
  connect(journal.get(), &qm::journal::Journal::keepingUpChanged, this, [this](bool keepingUp) {
    if (keepingUp)
      qm::showPassingNotice(this, kJournalCaughtUp);
    else
      qm::showNotice(this, kJournalBehind);
  });
  return journal;
}
