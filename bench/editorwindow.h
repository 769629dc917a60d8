#pragma once

#include "window/quillmark.h"

class QPlainTextEdit;

namespace bench {

// The editor's window, shown, with a file loaded through Open's own path.
class EditorWindow {
public:
  explicit EditorWindow(const QString& path);

  TQuillmark window;
};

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
