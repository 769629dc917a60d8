#pragma once

#include "timing.h"
#include "window/quillmark.h"

class QPlainTextEdit;

namespace bench {

// The editor's window, shown, with a file loaded through Open's own path.
class EditorWindow {
public:
  enum class Markup { Styled, Plain };
  // Plain: the document area's markup styles taken away before the load,
  // for the same editor without them.
  explicit EditorWindow(const QString& path, Markup markup = Markup::Styled);

  TQuillmark window;
};

// Open's own work on a fresh, shown window, until the text is on screen.
Nanos loadEditor(const QString& path, EditorWindow::Markup markup = EditorWindow::Markup::Styled);

// Takes the markup styles away from the window's document area.
void withoutMarkupStyles(TQuillmark& window);

// The last position of the text, after its last character.
int endOf(const QPlainTextEdit* edit);

// Selects [from, to) in characters, scrolls it into view and settles.
void select(QPlainTextEdit* edit, int from, int to);

// One key typed in the middle of the text, until it is on screen. The
// typed characters stay: a few more in a long text change nothing.
qint64 typeInMiddle(QWidget* window, QPlainTextEdit* edit);
// Bold on the eight characters from `from`, until it is on screen; then the
// markup is taken out again, untimed, so that every run finds the same text.
qint64 boldEight(TQuillmark& window, int from);

} // namespace bench
