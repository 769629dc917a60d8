// The markup's styles against the same editor without them, in the same
// run: opening 20 MB and 100 MB, a key typed in 20 MB, in a 1,000-char
// paragraph and in a 100,000-char line, Ctrl+End on 20 MB just opened, and
// paging down through it. The outline: Ctrl+J on 20 MB and 100 MB, and a
// key typed with the outline open against one with it closed.

#include "context.h"
#include "editorwindow.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"
#include "window/outlinecommands.h"

#include <memory>
#include <QTest>

namespace bench {

namespace {

using Markup = EditorWindow::Markup;

const QString kPlain = QStringLiteral("the same without markup styles");

void opening(const Context& context) {
  const struct {
    const char* label;
    QString path;
    int reps;
  } files[] = {{"open 20 MB", context.inputs.mb20, 7}, {"open 100 MB", context.inputs.mb100, 3}};
  for (const auto& file : files) {
    const Samples samples = interleave(
        context.reps(file.reps), [&] { return loadEditor(file.path, Markup::Styled); },
        [&] { return loadEditor(file.path, Markup::Plain); });
    context.report->add(QString::fromLatin1(file.label) + QStringLiteral(", markup styled"),
                        kPlain, samples, 1.05);
  }
}

void typing(const Context& context) {
  const struct {
    const char* label;
    QString path;
  } texts[] = {{"middle of 20 MB", context.inputs.mb20},
               {"middle of a 1,000-char line", context.inputs.line1k},
               {"middle of a 100,000-char line", context.inputs.line100k}};
  for (const auto& text : texts) {
    EditorWindow styled(text.path, Markup::Styled);
    EditorWindow plain(text.path, Markup::Plain);
    const Samples samples = interleave(
        context.reps(21),
        [&] { return typeInMiddle(&styled.window, qmtest::documentArea(&styled.window)); },
        [&] { return typeInMiddle(&plain.window, qmtest::documentArea(&plain.window)); });
    context.report->add(QStringLiteral("type a key, %1, markup styled").arg(QLatin1String(text.label)),
                        kPlain, samples, 1.2);
  }
}

// A key on a window just opened, until the window has handled it and
// painted: the styles of the end need the state of everything before it.
Nanos keyOnFresh(const QString& path, Markup markup, int key, Qt::KeyboardModifiers modifiers,
                 int times) {
  EditorWindow editor(path, markup);
  qm::TextArea* memo = qmtest::documentArea(&editor.window);
  showActive(&editor.window, memo);
  return timed([&] {
    for (int k = 0; k < times; ++k) {
      QTest::keyClick(memo, Qt::Key(key), modifiers);
      settle();
    }
  });
}

// Ctrl with `key` (a window's own key), on a window just opened and shown.
Nanos ctrlKeyOnFresh(const QString& path, int key) {
  return keyOnFresh(path, Markup::Styled, key, Qt::ControlModifier, 1);
}

void moving(const Context& context) {
  const auto styledAgainstPlain = [&](int key, Qt::KeyboardModifiers modifiers, int times) {
    return interleave(
        context.reps(5),
        [&] { return keyOnFresh(context.inputs.mb20, Markup::Styled, key, modifiers, times); },
        [&] { return keyOnFresh(context.inputs.mb20, Markup::Plain, key, modifiers, times); });
  };
  const Samples end = styledAgainstPlain(Qt::Key_End, Qt::ControlModifier, 1);
  context.report->add(QStringLiteral("Ctrl+End on 20 MB just opened, markup styled"), kPlain, end,
                      0);
  const Samples pages = styledAgainstPlain(Qt::Key_PageDown, Qt::NoModifier, 40);
  context.report->add(QStringLiteral("40 pages down from the top of 20 MB, markup styled"), kPlain,
                      pages, 1.2);
}

void outline(const Context& context) {
  const struct {
    const char* label;
    QString path;
    int reps;
  } files[] = {{"Ctrl+J, outline of 20 MB", context.inputs.mb20, 5},
               {"Ctrl+J, outline of 100 MB", context.inputs.mb100, 3}};
  for (const auto& file : files) {
    const Samples samples =
        interleave(context.reps(file.reps), [&] { return ctrlKeyOnFresh(file.path, Qt::Key_J); },
                   [&] { return ctrlKeyOnFresh(file.path, Qt::Key_F); });
    context.report->add(QString::fromLatin1(file.label),
                        QStringLiteral("Ctrl+F, the find dialog on the same text"), samples, 0);
  }
  EditorWindow open(context.inputs.mb20);
  EditorWindow closed(context.inputs.mb20);
  open.window.outlineCommands()->openOutline();
  settle();
  const Samples samples = interleave(
      context.reps(21),
      [&] { return typeInMiddle(&open.window, qmtest::documentArea(&open.window)); },
      [&] { return typeInMiddle(&closed.window, qmtest::documentArea(&closed.window)); });
  context.report->add(QStringLiteral("type a key, middle of 20 MB, outline open"),
                      QStringLiteral("the same with the outline closed"), samples, 1.2);
}

} // namespace

void runMarkupScenarios(const Context& context) {
  opening(context);
  typing(context);
  moving(context);
  outline(context);
}

} // namespace bench
