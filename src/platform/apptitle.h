#pragma once

#include <QString>

namespace qm {

// The application title shown on error boxes: the executable's file name
// without its folder, cut at its first dot, every character after the first
// in lower case ("C:/bin/QUILLMARK.EXE" gives "Quillmark").
QString applicationTitle(const QString& executablePath);

} // namespace qm
