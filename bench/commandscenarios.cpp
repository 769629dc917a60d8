// Menu commands on the 20 MB document against the same on a 1 KB one, and
// paste from a holding area against QPlainTextEdit::insertPlainText.

#include "barecodec.h"
#include "context.h"
#include "editorwindow.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"

#include <QAction>

namespace bench {

namespace {

enum class Where { Start, Middle, End };

// Eight characters at the start, in the middle or just before the end.
int selectionStartAt(const QPlainTextEdit* edit, Where where) {
  const int end = endOf(edit);
  switch (where) {
  case Where::Start:
    return 0;
  case Where::Middle:
    return end / 2;
  case Where::End:
    break;
  }
  // Callers select eight characters from here, so one character stays unselected after them: with
  // an end of 1000 the selection runs from 991 to 999. qMax() keeps the position from going
  // negative in a text shorter than nine characters.
  return qMax(0, end - 9);
}

Nanos bold(TQuillmark& window, Where where) {
  return boldEight(window, selectionStartAt(qmtest::documentArea(&window), where));
}

// The select-all toggle, from everything selected or from a bare caret.
Nanos toggle(TQuillmark& window, bool fromAll) {
  qm::TextArea* memo = qmtest::documentArea(&window);
  QAction* selectAll = qmtest::action(&window, "mnuSelectAll");
  if (fromAll)
    select(memo, 0, endOf(memo));
  else
    select(memo, 0, 0);
  // The starting selection was made and settled before the clock starts, so only the command and
  // the work it causes are counted.
  const Nanos time = timed([&] {
    selectAll->trigger();
    settle();
  });
  const qm::TextArea::Range selection = memo->selectedRange();
  // Starting from everything selected, the toggle must leave an empty selection; starting from a
  // caret, it must cover the whole text. The check runs after the timing and adds nothing to it.
  require(selection.to - selection.from == (fromAll ? 0 : memo->model()->length()),
          "the toggle changing the selection");
  return time;
}

// Both windows stay open for all the rows. That works because boldEight() puts the text back after
// each run and toggle() sets its own starting selection, so no run depends on what the one before
// it left behind.
void markup(const Context& context) {
  EditorWindow large(context.inputs.mb20);
  EditorWindow small(context.inputs.kb1);
  const QString baseline = QStringLiteral("the same on a 1 KB document");
  const struct {
    Where where;
    const char* label;
  } places[] = {{Where::End, "end"}, {Where::Middle, "middle"}, {Where::Start, "start"}};
  for (const auto& place : places) {
    const Samples samples = interleave(
        context.reps(15), [&] { return bold(large.window, place.where); },
        [&] { return bold(small.window, place.where); });
    context.report->add(
        QStringLiteral("Bold, 8 characters at the %1 of 20 MB").arg(QLatin1String(place.label)),
        baseline, samples, 2.0);
  }
  for (bool fromAll : {true, false}) {
    const Samples samples = interleave(
        context.reps(15), [&] { return toggle(large.window, fromAll); },
        [&] { return toggle(small.window, fromAll); });
    context.report->add(fromAll ? QStringLiteral("select-all toggle, all to caret, 20 MB")
                                : QStringLiteral("select-all toggle, caret to all, 20 MB"),
                        baseline, samples, 2.0);
  }
}

// Paste of 1 MB from the top holding area into the middle of the 20 MB
// document; the pasted text is taken out again, untimed.
void paste(const Context& context) {
  // Decoded once and used three ways: as the holding area's content, as the argument of
  // insertPlainText(), and as the length that run() expects the document to grow by.
  const QString clip = decodeCp932(readWholeFile(context.inputs.mb1));
  EditorWindow editor(context.inputs.mb20);
  qmtest::topHoldingArea(&editor.window)->model()->loadText(clip);
  BareWindow bare(context.look);
  showExposed(&bare);
  bare.main->setPlainText(decodeCp932(readWholeFile(context.inputs.mb20)));
  settle();

  // One measured paste, the same for both sides, which pass in only their own way to paste and to
  // remove. With an end of 1000 and a clip of 100 characters, the caret goes to 500, the end must
  // become 1100, and 500 to 600 is then removed.
  auto run = [&](QPlainTextEdit* edit, auto&& paste, auto&& remove) {
    const int at = endOf(edit) / 2;
    const int before = endOf(edit);
    select(edit, at, at);
    const Nanos time = timed([&] {
      paste();
      settle();
    });
    require(endOf(edit) == before + clip.size(), "paste inserting the text");
    // Selects the pasted span by position, so the removal does not depend on where the paste left
    // the caret. Without the removal the document would grow by one clip per run and later runs
    // would work on a longer text.
    select(edit, at, at + int(clip.size()));
    remove();
    settle();
    return time;
  };
  qm::TextArea* memo = qmtest::documentArea(&editor.window);
  // Takes its text from the top holding area, so the clip has to be loaded there before the first
  // run.
  QAction* paste = qmtest::action(&editor.window, "mnuPaste2");
  const Samples samples = interleave(
      context.reps(9),
      [&] {
        return run(
            memo, [&] { paste->trigger(); }, [&] { memo->replaceSelection(QString()); });
      },
      [&] {
        return run(
            bare.main, [&] { bare.main->insertPlainText(clip); },
            [&] { bare.main->textCursor().removeSelectedText(); });
      });
  context.report->add(QStringLiteral("paste 1 MB from a holding area, middle of 20 MB"),
                      QStringLiteral("insertPlainText of the 1 MB, same place"), samples, 0);
}

} // namespace

void runCommandScenarios(const Context& context) {
  markup(context);
  paste(context);
}

} // namespace bench
