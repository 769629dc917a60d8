#pragma once

class QWidget;

namespace qm {

// Where the main text area asks for full-width hiragana input when it gains
// the focus. Linux input methods (fcitx5, IBus) offer no call to switch the
// conversion mode from a program, so this does nothing here; composing
// Japanese still works in every text area through Qt's input-context plugins.
void switchInputMethodToHiragana(QWidget* widget);

} // namespace qm
