#pragma once

#include "platform/textarea.h"
#include "support/windowdriver.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

// A main window shown and active, so that key events reach the focused
// widget and the menus' shortcuts the way they do for a person at the
// keyboard. The focus is where the window puts it: in the document area.
struct ShownWindow {
  TQuillmark window;

  ShownWindow() { QVERIFY(qmtest::showActive(&window)); }

  // The window's parts by their object names (support/windowparts.h).
  qm::TextArea* documentArea() const { return qmtest::documentArea(&window); }
  qm::TextArea* topHoldingArea() const { return qmtest::topHoldingArea(&window); }
  qm::TextArea* bottomHoldingArea() const { return qmtest::bottomHoldingArea(&window); }
  qm::TextArea* area(const QString& name) const { return qmtest::area(&window, name); }
  QAction* action(const QString& name) const { return qmtest::action(&window, name); }

  // Types into the focused widget.
  void type(const QString& text) { qmtest::typeText(QApplication::focusWidget(), text); }
  void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { qmtest::press(key, mods); }

  // Loads `text` into the document area and selects [from, from + length)
  // in characters.
  void setText(const QString& text, int from, int length) {
    documentArea()->model()->loadText(text);
    documentArea()->selectRange(from, from + length);
  }
};
