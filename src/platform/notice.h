#pragma once

#include <QString>

class QMainWindow;

namespace qm {

// Tells the user something they should know but need not answer, in a line
// at the foot of `window`: no box comes up, nothing takes the keyboard, and
// typing goes on. The line stays until the next notice or clearNotice().
// The same words go to standard error, where a terminal or a session log
// keeps them.
void showNotice(QMainWindow* window, const QString& text);

// Shows `text` for a while, then nothing.
void showPassingNotice(QMainWindow* window, const QString& text);

// Takes `text` away, when it is the notice shown.
void clearNotice(QMainWindow* window, const QString& text);

// The notice line as it reads now; empty when none is shown.
QString currentNotice(const QMainWindow* window);

} // namespace qm
