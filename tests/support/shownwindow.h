#pragma once

#include "document/document.h"
#include "platform/textarea.h"
#include "support/windowdriver.h"
#include "window/quillmark.h"

// A main window shown and active, so that key events reach the menus'
// shortcuts the way they do for a person at the keyboard.
struct ShownWindow {
  TQuillmark window;

  ShownWindow() {
    QVERIFY(qmtest::showActive(&window));
    window.Memo1->setFocus();
  }

  // Types into the focused widget.
  void type(const QString& text) { qmtest::typeText(QApplication::focusWidget(), text); }
  void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { qmtest::press(key, mods); }

  // Loads `text` into Memo1 and selects [from, from + length) in characters.
  void setText(const QString& text, int from, int length) {
    window.Memo1->model()->loadText(text);
    window.Memo1->selectRange(from, from + length);
  }
};
