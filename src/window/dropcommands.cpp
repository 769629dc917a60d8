// Files dropped on the window from a file manager. Only files are taken:
// the text areas take no drops, so text dragged from another program or
// inside the window goes nowhere, while a file dragged over any part of the
// window, the main text area included, reaches the window's own handlers.

#include "platform/filedrops.h"
#include "window/quillmark.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

void TQuillmark::dragEnterEvent(QDragEnterEvent* event) {
  qm::acceptFileDrag(event);
}

void TQuillmark::dragMoveEvent(QDragMoveEvent* event) {
  qm::acceptFileDrag(event);
}

// Runs Open for the dropped file (the first, when several come).
void TQuillmark::dropEvent(QDropEvent* event) {
  if (!qm::acceptFileDrag(event))
    return;
  const QString path = qm::draggedFile(*event->mimeData());
  // Once the drop is over: the file manager waits for its end, and would
  // hang while the question or an error box is up.
  QTimer::singleShot(0, this, [this, path] { openFile(path); });
}
