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

} // namespace bench
