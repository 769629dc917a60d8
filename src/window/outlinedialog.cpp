/*
 * Shows two lists, a filterable tree of headings and a table of problems, and reports a choice in
 * either one by its position in the vector last given. Each row carries that position in its data,
 * and the same number indexes m_items and m_folded, so setHeadings rebuilds tree and vectors
 * together and then runs the filter on the new rows. Key presses in the filter box pass through
 * eventFilter, which lets the tree be moved in and a heading chosen while the focus stays in the
 * box.
 */
#include "window/outlinedialog.h"

#include "search/widthfold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using Qt::StringLiterals::operator""_s;

namespace qm {

namespace {

// What the filter compares: widths and case set aside.
QString folded(const QString& text) {
  return search::FoldedText(text).text().toCaseFolded();
}

// Holds a row's position in the vector given to setHeadings or setProblems. The signals send this
// number, so a receiver must look it up in the same list that filled the window.
constexpr int kIndexRole = Qt::UserRole;

} // namespace

OutlineDialog::OutlineDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(u"見出し一覧"_s);
  setModal(false);

  m_filter = new QLineEdit(this);
  m_filter->setObjectName(QStringLiteral("outlineFilter"));
  auto* filterLabel = new QLabel(u"絞り込み(&F):"_s, this);
  filterLabel->setBuddy(m_filter);

  m_headings = new QTreeWidget(this);
  m_headings->setObjectName(QStringLiteral("outlineHeadings"));
  m_headings->setHeaderHidden(true);
  m_headings->setUniformRowHeights(true);
  auto* headingsLabel = new QLabel(u"見出し(&H):"_s, this);
  headingsLabel->setBuddy(m_headings);

  m_problems = new QTreeWidget(this);
  m_problems->setObjectName(QStringLiteral("outlineProblems"));
  m_problems->setRootIsDecorated(false);
  m_problems->setUniformRowHeights(true);
  m_problems->setHeaderLabels({u"行"_s, u"記号"_s, u"行の始め"_s});
  m_problems->header()->setStretchLastSection(true);
  auto* problemsLabel = new QLabel(u"対応しない記号(&P):"_s, this);
  problemsLabel->setBuddy(m_problems);
  m_noProblems = new QLabel(u"問題は見つかりませんでした。"_s, this);
  m_noProblems->setObjectName(QStringLiteral("outlineNoProblems"));

  auto* go = new QPushButton(u"移動(&G)"_s, this);
  go->setObjectName(QStringLiteral("outlineGo"));
  auto* close = new QPushButton(u"閉じる"_s, this);
  close->setObjectName(QStringLiteral("close"));

  auto* fields = new QVBoxLayout;
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(m_filter, 1);
  fields->addLayout(filterRow);
  fields->addWidget(headingsLabel);
  fields->addWidget(m_headings, 3);
  fields->addWidget(problemsLabel);
  fields->addWidget(m_problems, 1);
  fields->addWidget(m_noProblems);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(go);
  buttons->addWidget(close);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
  resize(420, 520);

  connect(m_filter, &QLineEdit::textChanged, this, &OutlineDialog::filter);
  connect(m_headings, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    Q_EMIT headingChosen(item->data(0, kIndexRole).toInt());
  });
  connect(m_problems, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    Q_EMIT problemChosen(item->data(0, kIndexRole).toInt());
  });
  connect(go, &QPushButton::clicked, this, &OutlineDialog::chooseSelected);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  m_filter->installEventFilter(this);
  // Starts with the empty list, so that the table is hidden and the label stands in its place
  // until problems are given.
  setProblems({});
}

void OutlineDialog::setHeadings(const std::vector<Heading>& headings) {
  // clear() deletes the tree's items, which leaves the pointers in m_items dangling; the vectors
  // must be emptied along with it.
  m_headings->clear();
  m_items.clear();
  m_folded.clear();
  // The bold item is gone with the old tree. Without this reset, setCurrentSection would return
  // early for an unchanged index and leave the new row unmarked; a caller sets the section again
  // after new headings.
  m_current = -1;
  m_items.reserve(headings.size());
  m_folded.reserve(headings.size());
  // The nearest heading before of a lower level is the parent.
  std::vector<std::pair<int, QTreeWidgetItem*>> open;
  for (size_t k = 0; k < headings.size(); ++k) {
    const Heading& heading = headings[k];
    // Drops the headings that cannot be the parent, those of the same or a deeper level. For
    // levels 2, 3, 3, 2 the second 3 drops the first and goes under the 2, and the last 2 empties
    // the stack and becomes a top-level row. A 4 right after a 2 goes directly under it.
    while (!open.empty() && open.back().first >= heading.level)
      open.pop_back();
    auto* item = open.empty() ? new QTreeWidgetItem(m_headings)
                              : new QTreeWidgetItem(open.back().second);
    item->setText(0, heading.text);
    item->setData(0, kIndexRole, int(k));
    open.emplace_back(heading.level, item);
    m_items.push_back(item);
    m_folded.push_back(folded(heading.text));
  }
  m_headings->expandAll();
  // New rows start out visible, so the text still in the filter box is applied to them again.
  filter(m_filter->text());
}

void OutlineDialog::setProblems(const std::vector<Problem>& problems) {
  m_problems->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(problems.size()));
  for (size_t k = 0; k < problems.size(); ++k) {
    auto* item = new QTreeWidgetItem(
        {QString::number(problems[k].line), problems[k].mark, problems[k].lineStart});
    item->setData(0, kIndexRole, int(k));
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    items.append(item);
  }
  // The rows are built without a parent and handed over in one call; from then on the table owns
  // them.
  m_problems->addTopLevelItems(items);
  m_problems->setVisible(!problems.empty());
  m_noProblems->setVisible(problems.empty());
}

QTreeWidgetItem* OutlineDialog::headingItem(int index) const {
  // The sign is tested before the cast, since -1 as size_t would be a huge number. Callers can
  // thus pass -1 for no heading.
  return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : nullptr;
}

void OutlineDialog::setCurrentSection(int index) {
  // Returning early leaves the user's own selection in the tree alone while the section stays the
  // same.
  if (index == m_current)
    return;
  if (QTreeWidgetItem* old = headingItem(m_current)) {
    QFont font = old->font(0);
    font.setBold(false);
    old->setFont(0, font);
  }
  m_current = index;
  if (QTreeWidgetItem* item = headingItem(index)) {
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    // A row the filter hides is made bold but not selected, so the selection stays on a visible
    // match. The bold shows once the filter lets the row appear again.
    if (!item->isHidden()) {
      m_headings->setCurrentItem(item);
      m_headings->scrollToItem(item);
    }
  }
}

void OutlineDialog::focusFilter() {
  m_filter->setFocus(Qt::ShortcutFocusReason);
  m_filter->selectAll();
}

// A heading stays when its text holds what was typed, and so does every
// heading above it in the tree.
void OutlineDialog::filter(const QString& text) {
  const QString query = folded(text);
  std::vector<bool> shown(m_items.size(), query.isEmpty());
  if (!query.isEmpty()) {
    // Goes from last to first because a parent has a lower index than its children, so a mark set
    // on it is seen when the loop gets there and is passed further up. With levels 2, 3, 4 at 0,
    // 1, 2 and a match at 2 alone, step 2 marks 1, and step 1 marks 0.
    for (size_t k = m_items.size(); k-- > 0;) {
      shown[k] = shown[k] || m_folded[k].contains(query);
      if (!shown[k])
        continue;
      if (QTreeWidgetItem* parent = m_items[k]->parent())
        shown[size_t(parent->data(0, kIndexRole).toInt())] = true;
    }
  }
  QTreeWidgetItem* first = nullptr;
  for (size_t k = 0; k < m_items.size(); ++k) {
    m_items[k]->setHidden(!shown[k]);
    // Takes a heading that matches itself, not one shown merely because something below it
    // matches.
    if (!first && shown[k] && (query.isEmpty() || m_folded[k].contains(query)))
      first = m_items[k];
  }
  QTreeWidgetItem* current = m_headings->currentItem();
  // While something is typed, the selection goes to the first match, so Enter chooses that one.
  // With an empty query a visible selection is kept. When nothing matches, first is null and the
  // selection is cleared.
  if (!current || current->isHidden() || (!query.isEmpty() && current != first))
    m_headings->setCurrentItem(first);
}

void OutlineDialog::chooseSelected() {
  if (m_problems->hasFocus() && m_problems->currentItem()) {
    Q_EMIT problemChosen(m_problems->currentItem()->data(0, kIndexRole).toInt());
    return;
  }
  // With no current heading, or a hidden one, nothing is emitted, so Enter does nothing when the
  // filter matches no heading.
  if (QTreeWidgetItem* item = m_headings->currentItem(); item && !item->isHidden())
    Q_EMIT headingChosen(item->data(0, kIndexRole).toInt());
}

bool OutlineDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_filter && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // The tree handles the key as if it had been pressed there, while the focus and the typed
      // text stay in the box. The filter is installed on the box alone, so the event does not come
      // back here.
      QCoreApplication::sendEvent(m_headings, event);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      chooseSelected();
      // Consumed, as the dialog would otherwise get the key from the box and click its default
      // button as well.
      return true;
    default:
      break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace qm
