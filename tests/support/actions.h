#pragma once

// What a person does to the window, written as a short script: keys, typing,
// the clipboard, the close box, and what other programs do to the files
// meanwhile, with the dialogs each step opens answered by a DialogScript.

#include "support/dialogscript.h"

class TQuillmark;

namespace qmtest {

// Runs actions separated by ";". Each is a trigger, then the steps that
// answer the dialogs it opens (see DialogScript). Before each, the window
// is made active again, as a desktop does when a dialog closes. Triggers:
//   a key sequence ("Ctrl+S", "Shift+Right"): pressed on the focused widget
//   type:TEXT      TEXT (to the end of the action) typed into the focused
//                  widget
//   clip:TEXT      another program puts TEXT (to the end of the action) on
//                  the clipboard
//   close          the window's close box; exit: the Exit menu item
//   limit:N        Open refuses files over N bytes from now on
//   fsize:N        before another trigger: while it runs, the disk takes
//                  only N bytes more
// and, with NAME a file in the script's folder:
//   remove:NAME    the file disappears
//   outside:NAME=TEXT   another program writes TEXT into the file
//   replace:NAME=TEXT   another program puts a new file holding TEXT in
//                  the file's place, as editors that save by renaming do
//   touch:NAME     another program sets the file's last-write time
//   hardlink:NAME>OTHER  the file gets a second name
// Stops at the first action that fails the test.
void runActions(TQuillmark* window, DialogScript& script, const QString& actions);

} // namespace qmtest
