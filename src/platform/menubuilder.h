#pragma once

#include <QString>

class QAction;
class QMenu;
class QObject;

namespace qm {

// A menu item as the menus show it: caption with its "&" access key, and the
// shortcut written the way the menus display it ("Shift+Ctrl+S",
// "Ctrl+Alt+F": Shift, Ctrl, Alt in that order). Qt would write its own
// order ("Ctrl+Shift+S"), so the text is carried after a tab in the action's
// text, which makes the menu show it instead of Qt's (QMenu adds its own
// only to a text without a tab; checked on Qt 6.4.2, and tst_qtassumptions
// fails should that change).
QAction* makeMenuAction(QObject* owner, const QString& name, const QString& caption,
                        const QString& shortcut, bool checked);
QAction* makeSeparator(QObject* owner, const QString& name);

QString captionOf(const QAction* action);
QString shortcutTextOf(const QAction* action);
void setCaption(QAction* action, const QString& caption);

// Gives every item of a menu level (separators skipped) an access key of its
// own: a later item that repeats an earlier item's key gets a free one.
void assignAutomaticAccessKeys(QMenu* menu);

// Hides separators at the start or end of a menu level and all but one of
// several in a row.
void reduceSeparators(QMenu* menu);

} // namespace qm
