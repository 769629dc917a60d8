// Find and replace on the 20 MB document: find next from its start to a
// match at its end against QString::indexOf over the same text, and replace
// all against loading a file that holds the result.

#include "barecodec.h"
#include "context.h"
#include "editorwindow.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"
#include "window/findcommands.h"
#include "window/finddialog.h"

#include <QDir>
#include <QLineEdit>

namespace bench {

namespace {

// A word the generated article never holds.
const QString kMarker = QStringLiteral("終端の目印");

// Gives the dialog what to find and what to put in its place, as typed.
void query(TQuillmark& window, const QString& find, const QString& replace) {
  qm::FindCommands* commands = window.findCommands();
  commands->openFind();
  commands->dialog()->setFindText(find);
  commands->dialog()->findChild<QLineEdit*>(QStringLiteral("replaceText"))->setText(replace);
  commands->dialog()->hide();
  settle();
}

// F3 from the start of the text to the marker at its end. The search keeps
// a copy of the text: unchanged, as for a repeated F3, it searches at once;
// after an edit it first mends the copy where the edit changed it.
Nanos findToEnd(TQuillmark& window, bool edited) {
  qm::TextArea* memo = qmtest::documentArea(&window);
  if (edited) {
    // A change at the start, untimed, so that the search has to mend its
    // copy of the text.
    select(memo, 0, 0);
    memo->model()->applyEdits({{0, 0, QStringLiteral("x")}});
    memo->model()->applyEdits({{0, 1, QString()}});
  }
  select(memo, 0, 0);
  const Nanos time = timed([&] {
    window.findCommands()->findNext();
    settle();
  });
  require(memo->selectedText() == kMarker, "find next reaching the end");
  return time;
}

void findNext(const Context& context) {
  EditorWindow editor(context.inputs.mb20);
  qm::TextArea* memo = qmtest::documentArea(&editor.window);
  const int end = endOf(memo);
  memo->model()->applyEdits({{end, end, kMarker}});
  query(editor.window, kMarker, QString());
  const QString text = memo->model()->text();
  // Case set aside, as the dialog searches unless told otherwise.
  auto indexOf = [&] {
    qsizetype at = -1;
    const Nanos time = timed([&] { at = text.indexOf(kMarker, 0, Qt::CaseInsensitive); });
    require(at == text.size() - kMarker.size(), "indexOf finding the marker");
    return time;
  };
  const QString baseline = QStringLiteral("QString::indexOf over the same text");
  for (bool edited : {false, true}) {
    const Samples samples = interleave(
        context.reps(9), [&] { return findToEnd(editor.window, edited); }, indexOf);
    context.report->add(edited ? QStringLiteral("find next to the end of 20 MB, after an edit")
                               : QStringLiteral("find next to the end of 20 MB"),
                        baseline, samples, 2.0);
  }
}

// The editor's load of a file, until the text is on screen.
Nanos loadFile(const QString& path) {
  TQuillmark window;
  showExposed(&window);
  const Nanos time = timed([&] {
    require(window.loadDocument(path), "loading the replaced text");
    settle();
  });
  return time;
}

// The 20 MB article with exactly 100,000 commas (the rest become full
// stops), loaded through Open's own path.
QString withCommas(const Context& context, qsizetype commas) {
  QString text = decodeCp932(readWholeFile(context.inputs.mb20));
  const QChar comma(u'、');
  qsizetype seen = 0;
  for (QChar& c : text) {
    if (c == comma && ++seen > commas)
      c = QChar(u'。');
  }
  require(seen >= commas, "enough commas in the article");
  const QString path = QDir(context.inputs.folder).filePath(QStringLiteral("commas.txt"));
  require(writeWholeFile(path, encodeCp932(text)), "writing the article with commas");
  return path;
}

void replaceAll(const Context& context) {
  constexpr qsizetype kMatches = 100000;
  EditorWindow editor(withCommas(context, kMatches));
  qm::TextArea* memo = qmtest::documentArea(&editor.window);
  const QString original = memo->model()->text();
  const QString word = QStringLiteral("、");
  const QString replacement = QStringLiteral("，");
  require(original.count(word) == kMatches, "100,000 matches in the article");
  QString result = original;
  result.replace(word, replacement);
  const QString resultPath = QDir(context.inputs.folder).filePath(QStringLiteral("replaced.txt"));
  require(writeWholeFile(resultPath, encodeCp932(result)), "writing the replaced text");
  query(editor.window, word, replacement);

  auto ours = [&] {
    select(memo, 0, 0);
    const Nanos time = timed([&] {
      editor.window.findCommands()->replaceAll();
      settle();
    });
    require(memo->model()->holds(result), "replace all giving the replaced text");
    memo->undo();
    settle();
    require(memo->model()->holds(original), "undo taking the replacements back");
    return time;
  };
  const Samples samples = interleave(context.reps(5), ours, [&] { return loadFile(resultPath); });
  context.report->add(QStringLiteral("replace all, 100,000 matches in 20 MB"),
                      QStringLiteral("load of a file holding the result"), samples, 1.0);
}

} // namespace

void runFindScenarios(const Context& context) {
  findNext(context);
  replaceAll(context);
}

} // namespace bench
