/*
 * Drives the editor for the scenarios: it opens windows, loads files, and selects, types or bolds
 * text. Each measurement prepares its state first, times only the action together with settle(),
 * and checks the result with require() once the clock has stopped. Positions are those of
 * QTextCursor, counted in UTF-16 units.
 */
#include "editorwindow.h"

#include "context.h"
#include "platform/markuphighlighter.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"
#include "timing.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace bench {

void withoutMarkupStyles(TQuillmark& window) {
  // findChild() returns null when there is no highlighter, and deleting null does nothing.
  delete qmtest::documentArea(&window)->findChild<qm::MarkupHighlighter*>();
}

EditorWindow::EditorWindow(const QString& path, Markup markup) {
  if (markup == Markup::Plain)
    withoutMarkupStyles(window);
  showExposed(&window);
  require(window.loadDocument(path), "loading in the editor");
  settle();
}

Nanos loadEditor(const QString& path, EditorWindow::Markup markup) {
  TQuillmark window;
  if (markup == EditorWindow::Markup::Plain)
    withoutMarkupStyles(window);
  showExposed(&window);
  const Nanos time = timed([&] {
    require(window.loadDocument(path), "loading in the editor");
    settle();
  });
  require(laidOut(qmtest::documentArea(&window)), "the editor showing the loaded text");
  return time;
}

int endOf(const QPlainTextEdit* edit) {
  // characterCount() includes the final paragraph separator, so an empty document counts 1 and its
  // end is 0.
  return edit->document()->characterCount() - 1;
}

void select(QPlainTextEdit* edit, int from, int to) {
  // A separate cursor: the widget's selection changes only at setTextCursor(). Equal positions
  // give a bare caret.
  QTextCursor cursor(edit->document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
  settle();
}

Nanos typeInMiddle(QWidget* window, QPlainTextEdit* edit) {
  showActive(window, edit);
  const int at = endOf(edit) / 2;
  select(edit, at, at);
  const int before = endOf(edit);
  const Nanos time = timed([&] {
    QTest::keyClick(edit, Qt::Key_A);
    settle();
  });
  require(endOf(edit) == before + 1, "the key typing a character");
  return time;
}

Nanos boldEight(TQuillmark& window, int from) {
  qm::TextArea* memo = qmtest::documentArea(&window);
  QAction* bold = qmtest::action(&window, "mnuTagBold");
  select(memo, from, from + 8);
  const QString word = memo->selectedText();
  const Nanos time = timed([&] {
    bold->trigger();
    settle();
  });
  // Bold puts three quotes on each side, six characters in all, so eight selected characters
  // become fourteen starting at the same position.
  select(memo, from, from + int(word.size()) + 6);
  require(memo->selectedText() == QLatin1String("'''") + word + QLatin1String("'''"),
          "bold wrapping the selection");
  // Writing the bare word over the marked one restores the length, so positions computed for the
  // next run still hold.
  memo->replaceSelection(word);
  settle();
  return time;
}

} // namespace bench
