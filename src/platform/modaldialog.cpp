#include "platform/modaldialog.h"

#include <QApplication>
#include <QDialog>

namespace qm {

FocusReturn::FocusReturn(QWidget* owner)
    : m_window(owner ? owner->window() : QApplication::activeWindow()),
      m_focus(m_window ? m_window->focusWidget() : nullptr),
      m_popup(QApplication::activePopupWidget()) {}

FocusReturn::~FocusReturn() {
  // Popups close innermost first, down to the one that was open before the
  // dialog, if any. One that will not close ends the loop.
  QWidget* popup = QApplication::activePopupWidget();
  while (popup && popup != m_popup) {
    popup->close();
    QWidget* next = QApplication::activePopupWidget();
    if (next == popup)
      break;
    popup = next;
  }

  if (!m_window || !m_window->isVisible())
    return;
  if (m_focus && m_focus->window() == m_window && m_focus->isVisible() && m_focus->isEnabled())
    m_focus->setFocus(Qt::ActiveWindowFocusReason);
  else
    m_window->setFocus(Qt::OtherFocusReason);

  // The closed dialog may still count as active until the window system
  // says otherwise; another visible window of the program that is active
  // keeps the keyboard.
  QWidget* active = QApplication::activeWindow();
  if (active != m_window && (!active || !active->isVisible()))
    m_window->activateWindow();
}

int execModal(QDialog* dialog) {
  FocusReturn focusReturn(dialog->parentWidget());
  return dialog->exec();
}

} // namespace qm
