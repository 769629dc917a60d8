/*
 * Answers the hiragana request by leaving all state untouched.
 */
#include "platform/inputmethod.h"

namespace qm {

// The argument is never read, so null works.
void switchInputMethodToHiragana(QWidget*) {}

} // namespace qm
