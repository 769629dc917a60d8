#pragma once

#include <QAction>
#include <QKeySequence>

namespace qm {

// A key of a window's own that no menu shows: an action named `name`, with
// the shortcut `key` in the whole window.
inline QAction* makeKeyAction(QObject* parent, const char* name, const QKeySequence& key) {
  auto* action = new QAction(parent);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  return action;
}

} // namespace qm
