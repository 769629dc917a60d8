#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

// The modeless dialog "検索と置換": what to find, what to put in its place,
// three options, the buttons, and a line for notes (wrapped around, not
// found, how many were replaced, what is wrong with a pattern). It only
// holds what the user typed and says which button was pressed; the
// searching is done by FindCommands. Esc and 閉じる hide it.
class FindDialog : public QDialog {
  Q_OBJECT
public:
  explicit FindDialog(QWidget* parent);

  QString findText() const;
  void setFindText(const QString& text);
  QString replaceText() const;
  bool caseSensitive() const;
  bool ignoreWidth() const;
  bool regex() const;

  // Puts the focus in a box with its whole text selected, as typing over
  // it expects.
  void focusFindBox();
  void focusReplaceBox();

  QString note() const;
  void setNote(const QString& text);

Q_SIGNALS:
  void findNextRequested();
  void findPreviousRequested();
  void replaceRequested();
  void replaceAllRequested();
  // The search text or an option changed.
  void queryChanged();

private:
  QLineEdit* m_find;
  QLineEdit* m_replace;
  QCheckBox* m_case;
  QCheckBox* m_width;
  QCheckBox* m_regex;
  QLabel* m_note;
};

} // namespace qm
