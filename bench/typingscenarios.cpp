// One key typed in the middle of the document, word wrap on and off: the
// 20 MB document against a 1 KB one; lines of 1,000 to 10,000 characters
// against the 1 KB document; a line of 100,000 characters against a
// bare QPlainTextEdit holding the same line and against the 1 KB document;
// a line of 50 MB against 50 MB with line breaks.

#include "barecodec.h"
#include "context.h"
#include "editorwindow.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"

#include <algorithm>
#include <QAction>
#include <QPlainTextEdit>
#include <QTest>

namespace bench {

namespace {

// Triggers the menu action only when the state differs, so that asking twice for the same setting
// changes nothing. Settling here keeps the new layout out of the first timed key.
void setWrap(TQuillmark& window, bool on) {
  if (qmtest::documentArea(&window)->wordWrap() != on)
    qmtest::trigger(&window, "mnuWordWrap");
  settle();
}

// The bare side has no menu, so the mode is set directly; it settles in the same way before timing
// starts.
void setWrap(QPlainTextEdit* edit, bool on) {
  edit->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  settle();
}

QString wrapLabel(bool on) {
  return on ? QStringLiteral("wrap on") : QStringLiteral("wrap off");
}

void document(const Context& context) {
  EditorWindow large(context.inputs.mb20);
  EditorWindow small(context.inputs.kb1);
  for (bool wrap : {true, false}) {
    setWrap(large.window, wrap);
    setWrap(small.window, wrap);
    const Samples samples = interleave(
        context.reps(21),
        [&] { return typeInMiddle(&large.window, qmtest::documentArea(&large.window)); },
        [&] { return typeInMiddle(&small.window, qmtest::documentArea(&small.window)); });
    context.report->add(QStringLiteral("type a key, middle of 20 MB, ") + wrapLabel(wrap),
                        QStringLiteral("the same in a 1 KB document"), samples, 2.0);
  }
}

// Measures the same editor against two baselines, which gives two rows for each wrap setting: one
// shows the cost beyond Qt's own for such a line, the other the cost of the line's length.
void longLine(const Context& context) {
  EditorWindow editor(context.inputs.line100k);
  EditorWindow small(context.inputs.kb1);
  BareWindow bare(context.look);
  showExposed(&bare);
  bare.main->setPlainText(decodeCp932(readWholeFile(context.inputs.line100k)));
  // The two sides load the file by different routes, so their texts are compared first; with
  // different texts the ratio would say nothing.
  require(bare.main->toPlainText() == qmtest::documentArea(&editor.window)->model()->text(),
          "both sides holding the line");
  for (bool wrap : {true, false}) {
    setWrap(editor.window, wrap);
    setWrap(bare.main, wrap);
    const Samples samples = interleave(
        context.reps(11),
        [&] { return typeInMiddle(&editor.window, qmtest::documentArea(&editor.window)); },
        [&] { return typeInMiddle(&bare, bare.main); });
    context.report->add(QStringLiteral("type a key, middle of a 100,000-char line, ") +
                            wrapLabel(wrap),
                        QStringLiteral("bare QPlainTextEdit, same line"), samples, 2.0);
    setWrap(small.window, wrap);
    // The editor is timed again instead of reusing the samples above, so that both sides of this
    // row are interleaved and share the same slow spells of the machine.
    const Samples shortLines = interleave(
        context.reps(11),
        [&] { return typeInMiddle(&editor.window, qmtest::documentArea(&editor.window)); },
        [&] { return typeInMiddle(&small.window, qmtest::documentArea(&small.window)); });
    context.report->add(QStringLiteral("type a key, middle of a 100,000-char line, ") +
                            wrapLabel(wrap),
                        QStringLiteral("the same in a 1 KB document"), shortLines, 2.0);
  }
}

// Lines up to 10,000 characters are laid out whole: a key typed in the
// middle of one against a key in a short paragraph.
void wholeLines(const Context& context) {
  // The small and the bare window are shared by all four lines, so their wrap has to be set again
  // for each one.
  EditorWindow small(context.inputs.kb1);
  const struct {
    const char* label;
    QString path;
  } lines[] = {
      {"a 1,000-char line", context.inputs.line1k},
      {"a 5,000-char line", context.inputs.line5k},
      {"a 10,000-char line", context.inputs.line10k},
      {"a 10,000-char ASCII line", context.inputs.line10kAscii},
  };
  BareWindow bare(context.look);
  showExposed(&bare);
  for (const auto& line : lines) {
    // Lives for one turn of the loop, so one line's editor is gone before the next one opens.
    EditorWindow editor(line.path);
    // The longest against a bare QPlainTextEdit holding it: what is Qt's.
    const bool againstBare = QString::fromLatin1(line.label).contains(QLatin1String("10,000"));
    // The label's wording decides this: both 10,000-character labels match, while "1,000" and
    // "5,000" do not, so rewording a label can change which comparisons run. The text is loaded
    // once and serves both wrap settings.
    if (againstBare)
      bare.main->setPlainText(decodeCp932(readWholeFile(line.path)));
    for (bool wrap : {true, false}) {
      setWrap(editor.window, wrap);
      setWrap(small.window, wrap);
      if (againstBare) {
        setWrap(bare.main, wrap);
        const Samples samples = interleave(
            context.reps(21),
            [&] { return typeInMiddle(&editor.window, qmtest::documentArea(&editor.window)); },
            [&] { return typeInMiddle(&bare, bare.main); });
        context.report->add(
            QStringLiteral("type a key, middle of %1, ").arg(QLatin1String(line.label)) +
                wrapLabel(wrap),
            QStringLiteral("bare QPlainTextEdit, same line"), samples, 2.0);
      }
      const Samples samples = interleave(
          context.reps(21),
          [&] { return typeInMiddle(&editor.window, qmtest::documentArea(&editor.window)); },
          [&] { return typeInMiddle(&small.window, qmtest::documentArea(&small.window)); });
      context.report->add(
          QStringLiteral("type a key, middle of %1, ").arg(QLatin1String(line.label)) +
              wrapLabel(wrap),
          QStringLiteral("the same in a 1 KB document"), samples, 2.0);
    }
  }
}

// Both sides hold a document of the same nominal size, so the ratio shows what the missing line
// breaks cost, not what the size costs.
void hugeLine(const Context& context) {
  EditorWindow line(context.inputs.line50mb);
  EditorWindow lines(context.inputs.mb50);
  for (bool wrap : {true, false}) {
    setWrap(line.window, wrap);
    setWrap(lines.window, wrap);
    const Samples samples = interleave(
        context.reps(11),
        [&] { return typeInMiddle(&line.window, qmtest::documentArea(&line.window)); },
        [&] { return typeInMiddle(&lines.window, qmtest::documentArea(&lines.window)); });
    context.report->add(QStringLiteral("type a key, middle of a 50 MB line, ") + wrapLabel(wrap),
                        QStringLiteral("the same in 50 MB with line breaks"), samples, 2.0);
  }
}

// The first keys typed after opening 20 MB, at the caret where Open left
// it, against the steady cost of a key there: none of them may stall.
void afterOpening(const Context& context) {
  // Filled by hand and not by interleave, because both sides come from the same sequence of keys
  // in one window.
  Samples samples;
  for (int run = 0; run < context.reps(3); ++run) {
    // A new window for each run, since only a freshly opened document has first keys to measure.
    EditorWindow editor(context.inputs.mb20);
    qm::TextArea* memo = qmtest::documentArea(&editor.window);
    // Gives the text area the focus and settles, so that work still pending from opening and
    // showing is handled before the first timed key.
    showActive(&editor.window, memo);
    std::vector<double> keys;
    for (int i = 0; i < 16; ++i) {
      // The settle is inside the timed part, so a key's figure includes the drawing it causes.
      keys.push_back(double(timed([&] {
        QTest::keyClick(memo, Qt::Key_A);
        settle();
      })));
    }
    // With the caret at 0 after opening, 16 keys of one character each leave it at 16. This number
    // has to follow the loop count above.
    require(memo->textCursor().position() == 16, "the keys typing characters");
    // The worst of keys 1 to 4 stands against the median of keys 7 to 16; keys 5 and 6 count for
    // neither side. First keys of 3, 9, 4 and 3 ms give 9, and against a steady 3 ms that is a
    // ratio of 3.00, a miss. The row then takes medians over the runs, so maxima of 5, 40 and 6 ms
    // are reported as 6.
    samples.ours.push_back(*std::max_element(keys.begin(), keys.begin() + 4));
    samples.base.push_back(median(std::vector<double>(keys.begin() + 6, keys.end())));
  }
  context.report->add(QStringLiteral("slowest of the first 4 keys after opening 20 MB"),
                      QStringLiteral("median key from the 7th on, same document"), samples, 2.0);
}

} // namespace

// The rows appear in the report in this order. Each scenario closes its windows when it returns,
// so its large documents are not held during the next one.
void runTypingScenarios(const Context& context) {
  document(context);
  wholeLines(context);
  longLine(context);
  hugeLine(context);
  afterOpening(context);
}

} // namespace bench
