#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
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
// A modeless dialog of the window's (find and replace) takes the items'
// keys too: extendTo() makes every item's shortcut run there, on the
// document, with one exception. In the dialog's own text boxes the
// platform's standard editing keys (copy, cut, paste, select all, undo,
// redo) edit that box, as in the find box of any editor; markup and file
// keys still act on the document.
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
  // Whether `watched` is a text box of a window the router was extended to,
  // which keeps its standard editing keys.
  bool isDialogTextBox(QObject* watched) const;

  QList<QAction*> m_items;
  QList<QPointer<QWidget>> m_extended;
  QSet<QKeyCombination> m_owned;
};

} // namespace qm
