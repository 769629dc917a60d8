/*
 * Holds the state of the document's file and announces it: the public setters store their values
 * first and emit after, so a slot reads the new state, and changed() goes out even when nothing
 * differs.
 */
#include "document/documentfile.h"

namespace qm {

DocumentFile::DocumentFile(const QString& initialPath, QObject* parent)
    : QObject(parent), m_path(initialPath) {}

void DocumentFile::setPath(const QString& path, bool isFile) {
  const bool pathDiffers = path != m_path;
  m_path = path;
  m_isFile = isFile;
  // A change of isFile alone stays silent here; the callers follow with changed().
  if (pathDiffers)
    Q_EMIT pathChanged(m_path);
}

void DocumentFile::setLoaded(const FileStamp& stamp, qint64 bytesLeftOut,
                             const textfile::FileFormat& format) {
  m_stamp = stamp;
  m_format = format;
  m_cutFile = stamp;
  m_bytesLeftOut = bytesLeftOut;
  m_referencesAccepted = false;
  Q_EMIT changed();
}

void DocumentFile::setOpened(const QString& path) {
  setPath(path, true);
  Q_EMIT changed();
}

void DocumentFile::setStamp(const FileStamp& stamp) {
  m_stamp = stamp;
  Q_EMIT changed();
}

void DocumentFile::setFormat(const textfile::FileFormat& format) {
  m_format = format;
  Q_EMIT changed();
}

void DocumentFile::setReferencesAccepted(bool accepted) {
  m_referencesAccepted = accepted;
  Q_EMIT changed();
}

void DocumentFile::restore(const QString& path, bool isFile, const FileStamp& stamp,
                           const textfile::FileFormat& format) {
  // Stored ahead of setPath(), whose pathChanged() may at once run slots that read them.
  m_stamp = stamp;
  m_format = format;
  setPath(path, isFile);
  Q_EMIT changed();
}

void DocumentFile::setCut(const FileStamp& cutFile, qint64 bytesLeftOut) {
  m_cutFile = cutFile;
  m_bytesLeftOut = bytesLeftOut;
  Q_EMIT changed();
}

void DocumentFile::setBusy(bool busy) {
  m_busy = busy;
  Q_EMIT changed();
}

// Remembering the earlier state lets scopes nest: an inner one, begun while busy, puts back true,
// and the outermost puts back false.
DocumentFile::BusyScope::BusyScope(DocumentFile* file) : m_file(file), m_wasBusy(file->isBusy()) {
  Q_ASSERT(file);
  m_file->setBusy(true);
}

DocumentFile::BusyScope::~BusyScope() {
  m_file->setBusy(m_wasBusy);
}

void DocumentFile::noteWritten(const QString& path, const MarkedText& text) {
  Q_EMIT written(path, text);
}

} // namespace qm
