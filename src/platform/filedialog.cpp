#include "platform/filedialog.h"

#include "format/filepath.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

namespace qm {

FileDialog::FileDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(DontUseNativeDialog);
  m_fileName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QCompleter* completer = m_fileName ? m_fileName->completer() : nullptr;
  if (!completer)
    return;
  // Made now, so that this filter, installed after the completer's own,
  // sees the list's keys first (Qt runs the filter installed last first).
  // The box is found by the name Qt 6.4.2 gives it.
  m_completions = completer->popup();
  m_completions->installEventFilter(this);
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_completions || event->type() != QEvent::KeyPress || !m_completions->isVisible())
    return QFileDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
    return QFileDialog::eventFilter(watched, event);

  // Moving into the list highlights a name and puts it into the box.
  const bool movedIntoList = m_completions->selectionModel()->hasSelection();
  m_completions->hide();
  if (!movedIntoList)
    QCoreApplication::sendEvent(m_fileName, key);
  return true;
}

void FileDialog::accept() {
  dropSelectionOutOfSight();
  QFileDialog::accept();
}

void FileDialog::dropSelectionOutOfSight() {
  auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
  QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
  if (!selection)
    return;
  const QModelIndex shown = list->rootIndex();
  QItemSelection outOfSight;
  for (const QItemSelectionRange& range : selection->selection()) {
    if (range.parent() != shown)
      outOfSight.append(range);
  }
  if (!outOfSight.isEmpty())
    selection->select(outOfSight, QItemSelectionModel::Deselect);
}

QString chosenFile(const QFileDialog* dialog) {
  const QString chosen = dialog->selectedFiles().value(0);
  const auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString typed = box ? box->text() : QString();
  if (!typed.contains(QLatin1String("..")) || typed.contains(QLatin1Char('"')))
    return chosen;
  return absolutePath(QDir::isAbsolutePath(typed)
                          ? typed
                          : dialog->directory().absolutePath() + QLatin1Char('/') + typed);
}

} // namespace qm
