#pragma once

#include "window/shortcutrouter.h"

#include <functional>
#include <initializer_list>
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>

namespace qm {

// A key of a window's own that no menu shows: an action named `name`, with
// the shortcut `key` in the whole window, running `command`.
struct WindowKey {
  const char* name;
  QKeySequence key;
  std::function<void()> command;
};

// Makes the keys, owned by `owner`, and gives them to the window and to its
// shortcut router.
inline void addWindowKeys(QObject* owner, QWidget* window, ShortcutRouter* router,
                          std::initializer_list<WindowKey> keys) {
  QList<QAction*> actions;
  for (const WindowKey& key : keys) {
    auto* action = new QAction(owner);
    action->setObjectName(QLatin1String(key.name));
    action->setShortcut(key.key);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, owner, key.command);
    actions.append(action);
  }
  window->addActions(actions);
  router->addItems(actions);
}

} // namespace qm
