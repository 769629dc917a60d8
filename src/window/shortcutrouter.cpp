#include "window/shortcutrouter.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qm {

namespace {

bool isCtrlKeypadDigit(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers();
  return (mods & Qt::KeypadModifier) && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) &&
         key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
}

// The keys with which a text box edits its own text on this platform.
bool isStandardEditingKey(const QKeyEvent* key) {
  for (QKeySequence::StandardKey standard :
       {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Undo, QKeySequence::Redo}) {
    if (key->matches(standard))
      return true;
  }
  return false;
}

bool isTextBox(const QObject* object) {
  return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
         qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

} // namespace

ShortcutRouter::ShortcutRouter(const QList<QAction*>& items, QObject* parent) : QObject(parent) {
  addItems(items);
}

void ShortcutRouter::addItems(const QList<QAction*>& items) {
  for (QAction* item : items) {
    const QKeySequence shortcut = item->shortcut();
    if (shortcut.isEmpty())
      continue;
    m_items.append(item);
    m_owned.insert(shortcut[0]);
  }
}

void ShortcutRouter::watch(QWidget* widget) {
  widget->installEventFilter(this);
}

// An action's window shortcut runs in every window one of its widgets is
// in, so the dialog takes the items as its own actions as well.
void ShortcutRouter::extendTo(QWidget* window) {
  window->addActions(m_items);
  m_extended.append(window);
  watch(window);
  for (QWidget* child : window->findChildren<QWidget*>())
    watch(child);
}

bool ShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (isCtrlKeypadDigit(key)) {
    // Claimed here so that no shortcut runs; then swallowed.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && m_owned.contains(key->keyCombination()) &&
      !(isStandardEditingKey(key) && isDialogTextBox(watched))) {
    // Refuse the text area's claim: the menu item's shortcut runs instead.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

bool ShortcutRouter::isDialogTextBox(QObject* watched) const {
  if (!isTextBox(watched))
    return false;
  const QWidget* window = static_cast<QWidget*>(watched)->window();
  for (const QPointer<QWidget>& extended : m_extended) {
    if (extended == window)
      return true;
  }
  return false;
}

} // namespace qm
