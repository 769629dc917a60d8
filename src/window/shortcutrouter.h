#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QSet>

class QAction;
class QWidget;

namespace qm {

// Makes the main menu's shortcuts win over the focused text area, the way
// the menus check every key before a text area sees it.
//
// Qt lets a focused text edit claim keys such as Ctrl+C, Ctrl+V, Ctrl+Z and
// Ctrl+A for itself (through the ShortcutOverride event). For a key that a
// menu item owns, the router refuses that claim, so the item runs. Keys that
// no item owns (Ctrl+Insert, Shift+Insert, Shift+Delete) still reach the
// focused area. Qt would also take Ctrl with a keypad digit for Ctrl with the
// main-row digit; only the main row gives the heading shortcuts, and Ctrl
// with a keypad digit types nothing. (Both checked on Qt 6.4.2;
// tst_qtassumptions fails should either change.)
//
// A modeless dialog of the window's (find and replace) does not take these
// keys either: extendTo() makes every item's shortcut run there too, and
// routes the keys of its fields the same way.
class ShortcutRouter : public QObject {
  Q_OBJECT
public:
  ShortcutRouter(const QList<QAction*>& items, QObject* parent);

  // Routes the keys that reach `widget` (a text area, or the window itself
  // when no text area has the focus).
  void watch(QWidget* widget);
  // Items that are no menu's but whose keys win over a text field all the
  // same, in every window the router is extended to.
  void addItems(const QList<QAction*>& items);
  // Makes the items' shortcuts run while `window` (a modeless dialog) is
  // the active window, and routes the keys of every widget in it.
  void extendTo(QWidget* window);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QList<QAction*> m_items;
  QSet<QKeyCombination> m_owned;
};

} // namespace qm
