#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

// The modeless window "見出し一覧": a box that filters, the article's
// headings as a tree by level, and the marks that do not balance. It only
// shows what it is given and says which entry was chosen (Enter or a double
// click); OutlineCommands reads the text and jumps. Esc and 閉じる hide it.
//
// Typing in the filter box keeps the headings whose text holds what was
// typed, widths and case set aside as the find dialog's options set them
// aside; Up, Down, Page Up and Page Down there move in the headings, and
// Enter chooses the one selected.
class OutlineDialog : public QDialog {
  Q_OBJECT
public:
  struct Heading {
    int level = 1;
    QString text;
  };
  struct Problem {
    qsizetype line = 0; // counted from 1
    QString mark;
    QString lineStart;
  };

  explicit OutlineDialog(QWidget* parent);

  void setHeadings(const std::vector<Heading>& headings);
  void setProblems(const std::vector<Problem>& problems);
  // Shows the heading `index` (-1: none) as the one the caret is under.
  void setCurrentSection(int index);
  int currentSection() const { return m_current; }

  // The filter box, with the focus and its text selected.
  void focusFilter();

Q_SIGNALS:
  void headingChosen(int index);
  void problemChosen(int index);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void filter(const QString& text);
  void chooseSelected();
  QTreeWidgetItem* headingItem(int index) const;

  QLineEdit* m_filter;
  QTreeWidget* m_headings;
  QTreeWidget* m_problems;
  QLabel* m_noProblems;
  std::vector<QTreeWidgetItem*> m_items;
  std::vector<QString> m_folded;
  int m_current = -1;
};

} // namespace qm
