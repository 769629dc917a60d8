#pragma once

// Helpers that drive the window as a person does: keys go to whatever has
// the focus, and modal dialogs are answered while they are up.

#include <functional>
#include <memory>
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace qmtest {

// Shows the window and makes it the active one, so that keys reach the
// focused widget and the menus' shortcuts.
inline bool showActive(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

// Presses a key, with modifiers, on the widget that has the focus.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  QVERIFY(target);
  QTest::keyClick(target, Qt::Key(key), modifiers);
}

// A triple click as a widget hears it from the window system (X11, Qt
// 6.4): press, release, double click (in place of the second press),
// release, press, release; with `held`, the last press is not released.
inline void tripleClick(QWidget* widget, QPoint at, bool held = false) {
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &twice);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
  if (!held)
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Types as a person does: printable ASCII by keys, anything else (Japanese,
// symbols, control characters) as an input method commits it.
inline void typeText(QWidget* widget, const QString& text) {
  bool ascii = true;
  for (QChar c : text)
    ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
  if (ascii) {
    QTest::keyClicks(widget, text);
    return;
  }
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(widget, &commit);
}

// Presses a key that opens a modal dialog and runs `answer` on the dialog
// while it is up. Should the answer fail before it closes the dialog, the
// dialog is rejected so that the test goes on. Then makes `window` active
// again, as the window manager does when a dialog closes (the offscreen
// platform has none). False if no dialog came up or the answer failed.
inline bool pressAnswering(QWidget* window, int key, Qt::KeyboardModifiers modifiers,
                           std::function<void(QDialog*)> answer) {
  auto answered = std::make_shared<bool>(false);
  QTimer::singleShot(0, [answer, answered] {
    QTRY_VERIFY(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    *answered = true;
    answer(dialog);
    if (dialog && dialog->isVisible())
      dialog->reject();
  });
  press(key, modifiers);
  if (!*answered) {
    qWarning("no dialog came up");
    return false;
  }
  return showActive(window) && !QTest::currentTestFailed();
}

} // namespace qmtest
