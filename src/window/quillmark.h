#pragma once

#include "format/textfile.h"
#include "platform/busyfeedback.h"

#include <QMainWindow>

class QAction;
class QFileDialog;
class QMenu;
class QMenuBar;

namespace qm {
class DocumentFile;
class TextArea;
class FontDialog;
class FindCommands;
class ShortcutRouter;
} // namespace qm

namespace qm::journal {
struct Journaled;
} // namespace qm::journal

// The editor's one window: the document in Memo1 between two holding areas,
// the main menu, the context menu of Memo1 and the dialogs. Every command is
// one parameterless handler named after its menu item; the items themselves
// are declared once, as data, in menutable.cpp.
class TQuillmark : public QMainWindow {
  Q_OBJECT
public:
  explicit TQuillmark(QWidget* parent = nullptr);
  ~TQuillmark() override;

  // Text areas
  qm::TextArea* Memo1 = nullptr; // the document
  qm::TextArea* Memo2 = nullptr; // second-tier holding area, top
  qm::TextArea* Memo3 = nullptr; // third-tier holding area, bottom

  // Dialogs, each made when it is first needed: Qt's file dialog reads the
  // current folder and the font dialog lists every font on the system, work
  // the window's start would otherwise wait for.
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  qm::FontDialog* FontDialog1 = nullptr;

  // Menus
  QMenuBar* MainMenu1 = nullptr;
  QMenu* PopupMenu1 = nullptr;

  QMenu* mnuFile1 = nullptr;
  QAction* mnuOpen1 = nullptr;
  QAction* mnuSave1 = nullptr;
  QAction* mnuSaveAs1 = nullptr;
  QAction* N2 = nullptr;
  QAction* mnuClose1 = nullptr;

  QMenu* mnuEdit1 = nullptr;
  QAction* mnuUndo = nullptr;
  QAction* N3 = nullptr;
  QAction* mnuCut = nullptr;
  QAction* mnuCopy = nullptr;
  QAction* mnuPaste = nullptr;
  QAction* N5 = nullptr;
  QAction* mnuSelectAll = nullptr;
  QAction* N9 = nullptr;
  QAction* mnuFont = nullptr;
  QAction* mnuWordWrap = nullptr;

  QMenu* mnuInsert1 = nullptr;
  QAction* mnuTagLink = nullptr;
  QAction* mnuTagBold = nullptr;
  QAction* mnuTagItalic = nullptr;
  QAction* N4 = nullptr;
  QAction* mnuTagComment = nullptr;
  QAction* mnuNowiki = nullptr;
  QAction* N8 = nullptr;
  QAction* mnuTagExlink1 = nullptr;
  QAction* mnuRedirect = nullptr;
  QAction* mnuGetDay = nullptr;
  QAction* mnuImageLink = nullptr;

  QMenu* mnuMessage1 = nullptr;
  QAction* mnuMsgStub = nullptr;
  QAction* mnuMsgAimai = nullptr;
  QAction* N1 = nullptr;
  QAction* mnuInsSign1 = nullptr;

  QMenu* Heading1 = nullptr;
  QAction* mnuHeading1 = nullptr;
  QAction* mnuHeading2 = nullptr;
  QAction* mnuHeading3 = nullptr;
  QAction* mnuHeading4 = nullptr;
  QAction* mnuHeading5 = nullptr;
  QAction* mnuHeading6 = nullptr;

  QMenu* mnuExEdit2 = nullptr;
  QAction* mnuCut2 = nullptr;
  QAction* mnuCopy2 = nullptr;
  QAction* mnuPaste2 = nullptr;
  QAction* N7 = nullptr;
  QAction* mnuExShow2 = nullptr;

  QMenu* mnuExEdit3 = nullptr;
  QAction* mnuCut3 = nullptr;
  QAction* mnuCopy3 = nullptr;
  QAction* mnuPaste3 = nullptr;
  QAction* N6 = nullptr;
  QAction* mnuExShow3 = nullptr;

  QAction* conUndo = nullptr;
  QAction* conCut1 = nullptr;
  QAction* conCopy1 = nullptr;
  QAction* conPaste1 = nullptr;
  QAction* N14 = nullptr;
  QAction* conTagLink = nullptr;
  QAction* conTagBold = nullptr;
  QAction* conTagItalic = nullptr;
  QAction* N10 = nullptr;
  QAction* conCommentOut = nullptr;
  QAction* conTagNowiki = nullptr;
  QAction* conTagExlink1 = nullptr;
  QAction* conRedirect = nullptr;
  QAction* conSelectAll = nullptr;
  QAction* N12 = nullptr;

  // Documents (documentcommands.cpp)
  void mnuOpen1Click();
  void mnuSave1Click();
  void mnuSaveAs1Click();
  void mnuClose1Click();

  // Plain editing (editcommands.cpp)
  void mnuUndoClick();
  void mnuCutClick();
  void mnuCopyClick();
  void mnuPasteClick();
  void mnuSelectAllClick();
  void mnuFontClick();
  void mnuWordWrapClick();
  void conUndoClick();
  void conCut1Click();
  void conCopy1Click();
  void conPaste1Click();
  void conSelectAllClick();

  // Markup (markupcommands.cpp)
  void mnuTagLinkClick();
  void mnuTagBoldClick();
  void mnuTagItalicClick();
  void mnuTagCommentClick();
  void mnuNowikiClick();
  void mnuTagExlink1Click();
  void mnuRedirectClick();
  void mnuGetDayClick();
  void mnuImageLinkClick();
  void mnuMsgStubClick();
  void mnuMsgAimaiClick();
  void mnuInsSign1Click();
  void mnuHeading1Click();
  void mnuHeading2Click();
  void mnuHeading3Click();
  void mnuHeading4Click();
  void mnuHeading5Click();
  void mnuHeading6Click();
  void conTagLinkClick();
  void conTagBoldClick();
  void conTagItalicClick();
  void conCommentOutClick();
  void conTagNowikiClick();
  void conTagExlink1Click();
  void conRedirectClick();

  // Holding areas (holdingcommands.cpp)
  void mnuCut2Click();
  void mnuCopy2Click();
  void mnuPaste2Click();
  void mnuExShow2Click();
  void mnuCut3Click();
  void mnuCopy3Click();
  void mnuPaste3Click();
  void mnuExShow3Click();

  // Find and replace in the document, reached by keys no menu item owns.
  qm::FindCommands* findCommands() const { return m_findCommands; }

  // The window's and the application's icon.
  static QIcon icon();

  // Which file the document is; the caption shows its path.
  qm::DocumentFile* documentFile() const { return m_file; }
  // What the recovery journal follows and restores into: the three text
  // areas and the document's file.
  qm::journal::Journaled journaled() const;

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
  bool writeDocument(const QString& path);

protected:
  void closeEvent(QCloseEvent* event) override;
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

  void FormClose(QCloseEvent* event);
  void FormDragDrop(QDropEvent* event); // dropcommands.cpp

  // Document steps shared by the handlers, Open and Close. Each returns false
  // when it did not get done (cancelled, or failed and said so), which stops
  // the command that called it.
  bool maybeSave();
  bool save();
  bool saveAs();
  // Open's work once the file is chosen, for the dialog, the command line
  // and drops alike: the load (a failure is shown and changes nothing),
  // then the file becomes the document.
  void openDocument(const QString& path);

  // Commands shared by the handlers above.
  void wrapSelection(const QString& prefix, const QString& suffix);
  void insertHeading(int level);
  void cutToArea(qm::TextArea* area);
  void copyToArea(qm::TextArea* area);
  void pasteFromArea(qm::TextArea* area);

  qm::DocumentFile* m_file = nullptr;
  // Makes the menus' shortcuts, and find's keys, win over a focused text
  // field.
  qm::ShortcutRouter* m_router = nullptr;
  qm::FindCommands* m_findCommands = nullptr;
  QChar m_dateSeparator;
  qint64 m_fileSizeLimit = qm::textfile::kDefaultSizeLimit;
  qm::BusyFeedback::Delays m_busyDelays;
};
