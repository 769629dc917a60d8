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
// with a keypad digit types nothing.
class ShortcutRouter : public QObject {
  Q_OBJECT
public:
  ShortcutRouter(const QList<QAction*>& items, QObject* parent);

  // Routes the keys that reach `widget` (a text area, or the window itself
  // when no text area has the focus).
  void watch(QWidget* widget);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QSet<QKeyCombination> m_owned;
};

} // namespace qm
