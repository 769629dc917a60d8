#pragma once

#include "format/textfile.h"
#include "platform/busyfeedback.h"

#include <memory>
#include <QMainWindow>

class QFileDialog;

namespace qm {
class DocumentFile;
class TextArea;
class FontDialog;
class FindCommands;
class OutlineCommands;
class ShortcutRouter;
} // namespace qm

namespace qm::journal {
struct Journaled;
class Journal;
} // namespace qm::journal

// The editor's one window: the document area between two holding areas, the
// main menu, the document area's context menu and the dialogs. The menu
// items are declared once, as data, in menutable.cpp, each with the command
// it runs.
class TQuillmark : public QMainWindow {
  Q_OBJECT
public:
  explicit TQuillmark(QWidget* parent = nullptr);
  ~TQuillmark() override;

  // The document, between the top and bottom holding areas (one-line named
  // clipboards). Accessibility tools and the tests find them by their object
  // names, Memo1, Memo2 and Memo3, as they find the menus and items by
  // theirs (menutable.cpp).
  qm::TextArea* documentArea() const { return m_documentArea; }
  qm::TextArea* topHoldingArea() const { return m_topHoldingArea; }
  qm::TextArea* bottomHoldingArea() const { return m_bottomHoldingArea; }

  // The commands, which the menu table (menutable.cpp) connects to the
  // items. Each works on the document whichever area has the focus.

  // Documents (documentcommands.cpp). Save and Save As return false when
  // they did not save (cancelled, or failed and said so).
  void open();
  bool save();
  bool saveAs();

  // Plain editing (editcommands.cpp); undo and the clipboard are the
  // document area's own.
  void toggleSelectAll();
  void chooseFont();
  void setWordWrap(bool on);

  // Markup (markupcommands.cpp).
  void wrapSelection(const QString& prefix, const QString& suffix);
  void insertHeading(int level);
  void insertDate();

  // Holding areas (holdingcommands.cpp): `area` is one of them.
  void cutToArea(qm::TextArea* area);
  void copyToArea(qm::TextArea* area);
  void pasteFromArea(qm::TextArea* area);
  void showHoldingArea(qm::TextArea* area, bool shown);

  // Find and replace in the document, reached by keys no menu item owns.
  qm::FindCommands* findCommands() const { return m_findCommands; }
  qm::OutlineCommands* outlineCommands() const { return m_outlineCommands; }

  // The window's and the application's icon.
  static QIcon icon();

  // Which file the document is; the caption shows its path.
  qm::DocumentFile* documentFile() const { return m_file; }
  // What the recovery journal follows and restores into: the three text
  // areas and the document's file.
  qm::journal::Journaled journaled() const;
  // The recovery journal in `folder`, as the program starts it: what
  // earlier instances left is offered first, and the window's notice line
  // says when no journal can be kept and when the journal cannot write.
  // nullptr when no journal can be kept.
  std::unique_ptr<qm::journal::Journal> startJournal(const QString& folder);

  // Open with the file already chosen, as when it is named on the command
  // line or dropped on the window: the unsaved-changes question, then the
  // load, with Open's messages and caption. A relative path is taken from
  // the current folder.
  void openFile(const QString& path);

  // Open refuses files larger than this many bytes.
  void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }
  // How long Open and Save work before the busy cursor and the progress
  // dialog show.
  void setBusyDelays(qm::BusyFeedback::Delays delays) { m_busyDelays = delays; }

  // Open's and Save's own work on a chosen path, without dialogs; public for
  // the benchmark, which times them.
  bool loadDocument(const QString& path);
  // Writes in the document's format, or in `format`.
  bool writeDocument(const QString& path);
  bool writeDocument(const QString& path, const qm::textfile::FileFormat& format);

protected:
  void closeEvent(QCloseEvent* event) override; // documentcommands.cpp
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override; // dropcommands.cpp
  void dragMoveEvent(QDragMoveEvent* event) override;   // dropcommands.cpp
  void dropEvent(QDropEvent* event) override;           // dropcommands.cpp

private:
  void createTextAreas();
  void createMenus();           // menutable.cpp
  QFileDialog* openDialog();    // documentcommands.cpp
  QFileDialog* saveDialog();    // documentcommands.cpp
  qm::FontDialog* fontDialog(); // editcommands.cpp

  // Whether the command that asks may go on past unsaved changes: false
  // when the user cancelled, or a save did not happen.
  bool maybeSave();
  // Open's work once the file is chosen, for the dialog, the command line
  // and drops alike: the load (a failure is shown and changes nothing),
  // then the file becomes the document.
  void openDocument(const QString& path);

  qm::TextArea* m_documentArea = nullptr;
  qm::TextArea* m_topHoldingArea = nullptr;
  qm::TextArea* m_bottomHoldingArea = nullptr;
  // Dialogs, each made when it is first needed: Qt's file dialog reads the
  // current folder and the font dialog lists every font on the system, work
  // the window's start would otherwise wait for.
  QFileDialog* m_openDialog = nullptr;
  QFileDialog* m_saveDialog = nullptr;
  qm::FontDialog* m_fontDialog = nullptr;
  qm::DocumentFile* m_file = nullptr;
  // Makes the menus' shortcuts, and find's keys, win over a focused text
  // field.
  qm::ShortcutRouter* m_router = nullptr;
  qm::FindCommands* m_findCommands = nullptr;
  qm::OutlineCommands* m_outlineCommands = nullptr;
  QChar m_dateSeparator;
  qint64 m_fileSizeLimit = qm::textfile::kDefaultSizeLimit;
  qm::BusyFeedback::Delays m_busyDelays;
};
