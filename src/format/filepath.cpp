#include "format/filepath.h"

#include <climits>
#include <cstdlib>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Whether `path` names a folder that is no symbolic link, so that ".."
// after it leads back to the folder that holds it.
bool isRealFolder(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString joined(const QStringList& parts) {
  return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// The folder `folder` as the system resolves it, or nothing when it cannot.
QString realFolder(const QString& folder) {
  char resolved[PATH_MAX];
  if (!::realpath(QFile::encodeName(folder).constData(), resolved))
    return QString();
  return QFile::decodeName(resolved);
}

// The text of the symbolic link at `path`, or nothing when it is no link.
QString linkText(const QString& path) {
  QByteArray target(PATH_MAX, Qt::Uninitialized);
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
  if (n <= 0 || n >= target.size())
    return QString();
  target.truncate(n);
  return QFile::decodeName(target);
}

} // namespace

QString absolutePath(const QString& given) {
  if (given.isEmpty())
    return given;
  const QString full =
      QDir::isAbsolutePath(given) ? given : QDir::currentPath() + QLatin1Char('/') + given;
  QStringList parts;
  for (const QString& part : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String("."))
      continue;
    if (part == QLatin1String("..")) {
      if (parts.isEmpty())
        continue; // ".." of the root is the root
      if (parts.last() != QLatin1String("..") && isRealFolder(joined(parts))) {
        parts.removeLast();
        continue;
      }
    }
    parts.append(part);
  }
  // A slash at the end says that the name must be a folder: it stays.
  const bool folder = given.endsWith(QLatin1Char('/')) && !parts.isEmpty();
  return folder ? joined(parts) + QLatin1Char('/') : joined(parts);
}

QString writeTarget(const QString& path) {
  // As many links as the kernel follows before it says ELOOP.
  constexpr int kMaxLinks = 40;
  QString current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
    const QString name = current.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
      return path;
    const QString folder =
        realFolder(slash < 0 ? QStringLiteral(".") : current.left(qMax(slash, 1)));
    if (folder.isEmpty())
      return path;
    const QString candidate =
        folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
    const QString link = linkText(candidate);
    if (link.isEmpty())
      return candidate;
    current = QDir::isAbsolutePath(link) ? link : folder + QLatin1Char('/') + link;
  }
  return path;
}

} // namespace qm
