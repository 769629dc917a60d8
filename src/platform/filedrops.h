#pragma once

#include <QString>

class QDropEvent;
class QMimeData;

namespace qm {

// The file a drag brings from a file manager: the local path of its first
// URL. Empty when the drag carries no URL or its first URL names no local
// file (text, a web link, a file on a remote share).
QString draggedFile(const QMimeData& data);

// Takes a drag or drop that brings a file, as a copy; ignores any other.
// Returns whether it took it.
bool acceptFileDrag(QDropEvent* event);

} // namespace qm
