#pragma once

// The window's text areas, menus and menu items found by the object names
// the window gives them, the names a person's tools (and the recovery
// journal, and the tests under a window manager) know them by. Tests, the
// benchmark and the fuzz targets reach them only this way, so that what the
// window's code calls its members is its own business.

#include "document/document.h"
#include "platform/textarea.h"

#include <QAction>
#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace qmtest {

// The one child of `window`, at any depth, of type T named `name`. None, or
// more than one, is a fault of the program or of the caller, never a result
// to test: it stops the program, saying which name it was.
template <typename T> T* part(const QObject* window, const QString& name) {
  const QList<T*> found = window->findChildren<T*>(name);
  if (found.size() != 1)
    qFatal("%d objects of type %s named \"%s\" in %s, not one", int(found.size()),
           T::staticMetaObject.className(), qPrintable(name), qPrintable(window->objectName()));
  return found.first();
}

inline qm::TextArea* area(const QObject* window, const QString& name) {
  return part<qm::TextArea>(window, name);
}
inline qm::TextArea* documentArea(const QObject* window) {
  return area(window, QStringLiteral("Memo1"));
}
inline qm::TextArea* topHoldingArea(const QObject* window) {
  return area(window, QStringLiteral("Memo2"));
}
inline qm::TextArea* bottomHoldingArea(const QObject* window) {
  return area(window, QStringLiteral("Memo3"));
}

// A menu item, or a separator, by its name ("mnuTagBold", "conUndo", "N12").
inline QAction* action(const QObject* window, const QString& name) {
  return part<QAction>(window, name);
}
// A menu of the menu bar ("mnuInsert1", "Heading1") or the context menu
// ("PopupMenu1").
inline QMenu* menu(const QObject* window, const QString& name) {
  return part<QMenu>(window, name);
}

// Runs a menu item as choosing it in its menu does: a checkable item
// changes its check mark first.
inline void trigger(const QObject* window, const QString& name) {
  action(window, name)->trigger();
}

} // namespace qmtest
