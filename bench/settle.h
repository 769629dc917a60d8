#pragma once

class QPlainTextEdit;
class QWidget;

namespace bench {

// Handles what is pending, paint events included, so that the visible part
// of every shown text area is laid out and drawn. Both sides of every
// comparison end their timed step with it.
void settle();

// Shows the window and handles events until the platform has exposed it,
// without the fixed sleeps of QTest's waits.
void showExposed(QWidget* window);

// Shows the window, makes it the active one and gives `edit` the focus, so
// that key events reach it as they reach a person's text area.
void showActive(QWidget* window, QWidget* edit);

// Whether the first visible block of the text area has been laid out: proof
// that loading got as far as the screen.
bool laidOut(const QPlainTextEdit* edit);

} // namespace bench
