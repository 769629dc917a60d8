/*
 * Builds a display title from a path; a name that starts with a dot, like ".exe", gives an empty
 * title.
 */
#include "platform/apptitle.h"

#include <QFileInfo>

namespace qm {

QString applicationTitle(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    name.truncate(dot);
  if (name.size() > 1)
    name = name.left(1) + name.mid(1).toLower();
  return name;
}

} // namespace qm
