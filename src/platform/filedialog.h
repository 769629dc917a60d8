#pragma once

#include <QFileDialog>

class QAbstractItemView;
class QLineEdit;

namespace qm {

// Qt's own file dialog, the same on every desktop (and one a test can
// answer), with its file-name box made to do what the user means on Return:
//  - While the completion list is shown, Return closes it and acts on the
//    name as typed (opens it, or for a save dialog takes any name), unless
//    the user moved into the list: then Return only takes the highlighted
//    completion into the box. Qt's dialog accepts from inside the list's key
//    handling and leaves the list open on top of the window, holding the
//    keyboard (checked on Qt 6.4.2).
//  - A path typed into the box selects in the list, on the way, each folder
//    it passes through, and such a selection can outlive the typing out of
//    sight; the dialog would take that folder over the typed name, go into
//    it and empty the box. On accepting, nothing stays selected but what the
//    list shows. (Checked on Qt 6.4.2; the dialog tests, tst_dialogfocus and
//    the X11 ones, fail should either change.)
class FileDialog : public QFileDialog {
  Q_OBJECT
public:
  explicit FileDialog(QWidget* parent = nullptr);

  QLineEdit* fileNameBox() const { return m_fileName; }
  // The completion list of the file-name box.
  QAbstractItemView* completionList() const { return m_completions; }

  void accept() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void dropSelectionOutOfSight();

  QLineEdit* m_fileName = nullptr;
  QAbstractItemView* m_completions = nullptr;
};

// The file chosen in `dialog`, as the system names it. Qt's dialog cleans
// ".." out of a typed path by text (checked on Qt 6.4.2), which after a
// symbolic link to a folder names another file than the one the system
// names: a typed path with ".." is taken as typed, from the dialog's folder.
QString chosenFile(const QFileDialog* dialog);

} // namespace qm
