#pragma once

#include "format/codemarks.h"
#include "format/fileformat.h"
#include "format/filestamp.h"

#include <QObject>
#include <QString>

namespace qm {

// Which file the document is, as Open, Save and a restore from the recovery
// journal leave it: its path (which the window shows as its caption), whether
// that path names the file Open read, the file as it was when it was opened or
// last saved here, the user's answer about character references, and whether
// Open or Save is at work on it. Widget-free; whoever shows or keeps any of it
// follows changed() or pathChanged().
class DocumentFile : public QObject {
  Q_OBJECT
public:
  // `initialPath` is what the caption shows before a file is opened; it names
  // no file.
  explicit DocumentFile(const QString& initialPath, QObject* parent = nullptr);

  // The document's path: the file Open read, or Save As wrote, or what the
  // caption showed before either.
  QString path() const { return m_path; }
  // Whether path() names the file that Open read, the one Save writes to.
  // Until a file is opened it is no file name, whatever files the current
  // folder holds.
  bool isFile() const { return m_isFile; }
  // The document's file as it was when it was opened or last saved here;
  // Save asks before it writes over anything else. Save As to another file
  // leaves it as it is.
  const FileStamp& stamp() const { return m_stamp; }
  // How Save writes the document: as Open found its file (Shift-JIS, or UTF-8
  // in the file's own mark and line ends), or as the user last chose in the
  // save dialog.
  const textfile::FileFormat& format() const { return m_format; }
  // Whether the user let Save write references for characters Shift-JIS
  // cannot hold; asked again once a file is loaded.
  bool referencesAccepted() const { return m_referencesAccepted; }
  // Whether Open or Save works on a file right now: the window repaints
  // meanwhile but takes no command.
  bool isBusy() const { return m_busy; }
  // The file Open read when a zero byte cut its text short, and how many of
  // its bytes the text left out: writing the text over that file loses
  // them, which Save and Save As ask about first. 0 when nothing was left out.
  const FileStamp& cutFile() const { return m_cutFile; }
  qint64 bytesLeftOut() const { return m_bytesLeftOut; }

  // Open read a file into the document: what it learned of the file is
  // kept here (its stamp, and whatever else Save must know to write it back
  // as it was), and the question about references is to be asked again.
  // `bytesLeftOut` counts what a zero byte cut off the text; `format` is
  // how the file was written.
  void setLoaded(const FileStamp& stamp, qint64 bytesLeftOut, const textfile::FileFormat& format);
  // The file Open read, under its full path, is now the document.
  void setOpened(const QString& path);
  // Save wrote the document's own file, which is now as this stamp says.
  void setStamp(const FileStamp& stamp);
  // Save As wrote the document in another format, which Save keeps to.
  void setFormat(const textfile::FileFormat& format);
  void setReferencesAccepted(bool accepted);
  // All of it at once, as the recovery journal kept it.
  void restore(const QString& path, bool isFile, const FileStamp& stamp,
               const textfile::FileFormat& format);
  // The file at `cutFile` holds `bytesLeftOut` bytes the text does not
  // (after a restore, or none any more once the user let Save write over it).
  void setCut(const FileStamp& cutFile, qint64 bytesLeftOut);

  // Marks the document busy for as long as it lives.
  class BusyScope {
  public:
    explicit BusyScope(DocumentFile* file);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    DocumentFile* m_file;
    bool m_wasBusy;
  };

  // Save or Save As wrote `text` to the file at `path` (any file, not only
  // the document's own); announced by whoever wrote it.
  void noteWritten(const QString& path, const MarkedText& text);

Q_SIGNALS:
  // Any of the above changed (or was set again).
  void changed();
  // path() changed, and with it the caption.
  void pathChanged(const QString& path);
  // Save or Save As wrote `text` to the file at `path`.
  void written(const QString& path, const MarkedText& text);

private:
  void setPath(const QString& path, bool isFile);
  void setBusy(bool busy);

  QString m_path;
  bool m_isFile = false;
  FileStamp m_stamp;
  textfile::FileFormat m_format;
  bool m_referencesAccepted = false;
  bool m_busy = false;
  FileStamp m_cutFile;
  qint64 m_bytesLeftOut = 0;
};

} // namespace qm
