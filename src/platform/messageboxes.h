#pragma once

#include <QMessageBox>
#include <QString>

class QDateTime;
class QWidget;

namespace qm {

// The program's message boxes: a QMessageBox that shows itself centred on
// the screen, on the monitor of the active window (else its parent's), as
// the program's questions and error boxes are placed. Run one through
// execModal() (platform/modaldialog.h), which gives the keyboard back to
// the window afterwards.
class MessageBox : public QMessageBox {
  Q_OBJECT
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* event) override;
};

enum class SaveAnswer { Yes, No, Cancel };

// Asks "変更されています。保存しますか？" in a modal box captioned "確認":
// Yes (the default), No and Cancel; Y and N press their buttons, Esc and
// the close box answer Cancel. Centred on the screen.
SaveAnswer askToSaveChanges(QWidget* parent);

// Asks in a box of the same form whether to overwrite the file at `path`,
// which another program changed: "ファイル %s は他のプログラムによって変更
// されています。上書きしますか？", Yes and No, No the default. Esc and the
// close box answer No. True for Yes.
bool askToOverwriteChangedFile(QWidget* parent, const QString& path);

// Asks `question` in a box of the same form with Yes and No only: No is the
// default, and Esc and the close box answer No. True for Yes.
bool askYesNo(QWidget* parent, const QString& question);

// Asks, in a box of the same form, whether to restore the unsaved work that
// an instance of the program which ended without closing left behind: the
// document `path` (a file when `isFile`, else a new document), last changed
// at `changed`. Yes restores it, No discards it, Cancel leaves it for
// another start.
SaveAnswer askToRestore(QWidget* parent, const QString& path, bool isFile,
                        const QDateTime& changed);

// Shows a failure in a modal box with the application title as caption, a
// stop icon and one OK button; the message gets its full stop by
// withFullStop(). Centred on the screen.
void showError(QWidget* parent, const QString& message);

// `message` with "." appended, unless it is empty or already ends in a full
// stop or in a single-byte character coded below it (a space, a hyphen).
QString withFullStop(const QString& message);

} // namespace qm
