#include "editorwindow.h"

#include "context.h"
#include "settle.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace bench {

EditorWindow::EditorWindow(const QString& path) {
  showExposed(&window);
  require(window.loadDocument(path), "loading in the editor");
  settle();
}

int endOf(const QPlainTextEdit* edit) {
  return edit->document()->characterCount() - 1;
}

void select(QPlainTextEdit* edit, int from, int to) {
  QTextCursor cursor(edit->document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
  settle();
}

} // namespace bench
