/*
 * Builds the form once in the constructor, and after that only passes things through. Clicks,
 * changes to the search text and option toggles go out as signals, and the accessors read the
 * widgets at the moment they are asked. The widgets are the only state, so a receiver of a signal
 * sees the current values. Editing the replacement text sends no signal; it is read when a replace
 * is requested.
 */
#include "window/finddialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(s(caption), parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

} // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(s("検索と置換"));
  setModal(false);

  m_find = new QLineEdit(this);
  m_find->setObjectName(QStringLiteral("findText"));
  m_replace = new QLineEdit(this);
  m_replace->setObjectName(QStringLiteral("replaceText"));
  auto* findLabel = new QLabel(s("検索する文字列(&N):"), this);
  // The label's access key works only through its buddy: Alt+N lands in the search box.
  findLabel->setBuddy(m_find);
  auto* replaceLabel = new QLabel(s("置換後の文字列(&P):"), this);
  replaceLabel->setBuddy(m_replace);

  m_case = new QCheckBox(s("大文字と小文字を区別する(&C)"), this);
  m_case->setObjectName(QStringLiteral("caseSensitive"));
  m_width = new QCheckBox(s("全角と半角を区別しない(&W)"), this);
  m_width->setObjectName(QStringLiteral("ignoreWidth"));
  m_regex = new QCheckBox(s("正規表現(&R)"), this);
  m_regex->setObjectName(QStringLiteral("regex"));

  // Enter in either box finds the next match.
  QPushButton* next = makeButton(this, "findNext", "次を検索(&F)");
  // A dialog's buttons are auto-default, so one that has the focus takes Enter itself; from the
  // boxes Enter goes to this one.
  next->setDefault(true);
  QPushButton* previous = makeButton(this, "findPrevious", "前を検索(&B)");
  QPushButton* replace = makeButton(this, "replace", "置換(&E)");
  QPushButton* replaceAll = makeButton(this, "replaceAll", "すべて置換(&A)");
  QPushButton* close = makeButton(this, "close", "閉じる");

  m_note = new QLabel(this);
  m_note->setObjectName(QStringLiteral("note"));
  m_note->setWordWrap(true);
  // The default format guesses at rich text, so a note containing something like <b> would be
  // rendered rather than shown as written.
  m_note->setTextFormat(Qt::PlainText);

  auto* fields = new QGridLayout;
  fields->addWidget(findLabel, 0, 0);
  fields->addWidget(m_find, 0, 1);
  fields->addWidget(replaceLabel, 1, 0);
  fields->addWidget(m_replace, 1, 1);
  fields->addWidget(m_case, 2, 0, 1, 2);
  fields->addWidget(m_width, 3, 0, 1, 2);
  fields->addWidget(m_regex, 4, 0, 1, 2);
  fields->setColumnMinimumWidth(1, 240);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {next, previous, replace, replaceAll, close})
    buttons->addWidget(button);
  buttons->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(fields, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_note);

  connect(next, &QPushButton::clicked, this, &FindDialog::findNextRequested);
  connect(previous, &QPushButton::clicked, this, &FindDialog::findPreviousRequested);
  connect(replace, &QPushButton::clicked, this, &FindDialog::replaceRequested);
  connect(replaceAll, &QPushButton::clicked, this, &FindDialog::replaceAllRequested);
  // The same path as Esc: reject() hides the dialog and emits finished().
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // textChanged also fires for setText(), so setFindText() with a different text emits
  // queryChanged too; setting the same text emits nothing.
  connect(m_find, &QLineEdit::textChanged, this, &FindDialog::queryChanged);
  for (QCheckBox* option : {m_case, m_width, m_regex})
    connect(option, &QCheckBox::toggled, this, &FindDialog::queryChanged);
}

QString FindDialog::findText() const {
  return m_find->text();
}

void FindDialog::setFindText(const QString& text) {
  m_find->setText(text);
}

QString FindDialog::replaceText() const {
  return m_replace->text();
}

bool FindDialog::caseSensitive() const {
  return m_case->isChecked();
}

bool FindDialog::ignoreWidth() const {
  return m_width->isChecked();
}

bool FindDialog::regex() const {
  return m_regex->isChecked();
}

void FindDialog::focusFindBox() {
  // setFocus() does nothing for a box that already has the focus, so the text is selected by a
  // call of its own.
  m_find->setFocus(Qt::ShortcutFocusReason);
  m_find->selectAll();
}

void FindDialog::focusReplaceBox() {
  m_replace->setFocus(Qt::ShortcutFocusReason);
  m_replace->selectAll();
}

QString FindDialog::note() const {
  return m_note->text();
}

void FindDialog::setNote(const QString& text) {
  m_note->setText(text);
}

} // namespace qm
