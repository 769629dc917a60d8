#pragma once

#include <QPointer>

class QDialog;
class QWidget;

namespace qm {

// Gives the keyboard back to a window once a dialog or box it opened has
// gone, whatever the answer and however it closed:
//  - a popup the dialog left open (its file-name completion list, a combo
//    box's list) is closed, since it would hold the keyboard and take the
//    next key;
//  - the widget that had the focus in the window has it again, or the
//    window itself when that widget is now hidden (the same rule as hiding
//    a text area);
//  - the window is made active again when no window of the program is.
// A window manager usually activates the window when its dialog closes, but
// nothing obliges it to, and Qt restores the focus widget only on that
// activation and never while a popup is open (checked on Qt 6.4.2 under
// openbox; the X11 dialog tests fail should that change).
//
// Made before the dialog shows, it notes the window and its focus widget;
// it gives them back when it is destroyed. execModal() uses it around
// exec(); a dialog shown some other way (a progress dialog during a long
// command) can be wrapped in one directly.
class FocusReturn {
public:
  // `owner`: the widget the dialog belongs to (its parent); its window gets
  // the keyboard back. Without one, the window active now.
  explicit FocusReturn(QWidget* owner);
  ~FocusReturn();

  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

private:
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_focus;
  QPointer<QWidget> m_popup;
};

// Runs `dialog` modally (QDialog::exec()) and returns its result; afterwards
// gives the keyboard back as FocusReturn says. Every dialog and box of the
// program is run through here.
int execModal(QDialog* dialog);

} // namespace qm
