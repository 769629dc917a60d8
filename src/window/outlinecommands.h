#pragma once

#include "format/progress.h"
#include "window/outlinedialog.h"

#include <memory>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <vector>

class QWidget;

namespace qm {

class ShortcutRouter;
class TextArea;

// The article's outline: the window "見出し一覧" with the headings of the
// document and its marks that do not balance, and the keys that reach them.
// No menu has them; keys of their own do, routed like the menus' shortcuts:
// Ctrl+J opens the window (or brings it to the front), F8 and Shift+F8
// select the next and the previous such mark from the caret, with or
// without the window.
//
// The outline is read from the whole text when the window opens (with the
// busy cursor, and the progress dialog should it take long) and when a key
// asks for it; while the window is open, edits have it read again on a
// thread of its own once the typing pauses, so that no key waits for it.
class OutlineCommands : public QObject {
  Q_OBJECT
public:
  OutlineCommands(TextArea* document, ShortcutRouter* router, QWidget* window);
  ~OutlineCommands() override;

  void openOutline();
  void nextProblem();
  void previousProblem();

  // The window, once it has been opened.
  OutlineDialog* dialog() const { return m_dialog; }

  // How long after the last edit the open window reads the text again.
  static constexpr int kPause = 300; // milliseconds

private:
  struct Read;

  static std::shared_ptr<const Read> readOutline(const QString& text, quint64 revision,
                                                 const Progress& progress);
  OutlineDialog* makeDialog();
  // Whether the outline read last is that of the text as it is.
  bool isCurrent() const;
  const Read& upToDate();
  void show(std::shared_ptr<const Read> read);
  void readInBackground();
  void followCaret();
  void jumpToHeading(int index);
  void jumpToProblem(int index);
  void selectProblem(bool forward);

  TextArea* m_document;
  ShortcutRouter* m_router;
  QWidget* m_window;
  QPointer<OutlineDialog> m_dialog;
  std::shared_ptr<const Read> m_read;
  QTimer m_pause;
  // One reading at a time, on a pool made for the first (most sessions
  // never read in the background); a reading still going when this goes is
  // waited for, so that it never reports to an object gone.
  std::unique_ptr<QThreadPool> m_reader;
};

} // namespace qm
