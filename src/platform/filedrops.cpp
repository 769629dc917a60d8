#include "platform/filedrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace qm {

QString draggedFile(const QMimeData& data) {
  if (!data.hasUrls())
    return QString();
  const QUrl first = data.urls().value(0);
  return first.isLocalFile() ? first.toLocalFile() : QString();
}

bool acceptFileDrag(QDropEvent* event) {
  // Never a move: the file manager would remove the file once it was
  // opened. A source that offers only a move is refused.
  const Qt::DropActions offered = event->possibleActions();
  const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                   : Qt::IgnoreAction;
  if (action == Qt::IgnoreAction || draggedFile(*event->mimeData()).isEmpty()) {
    event->ignore();
    return false;
  }
  event->setDropAction(action);
  event->accept();
  return true;
}

} // namespace qm
