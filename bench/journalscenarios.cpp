// The recovery journal's cost: typing and a markup command in the middle
// of 20 MB, and a full Save, with the journal on against the same with it
// off; and restoring 20 MB with 10,000 recorded edits against opening the
// file.

#include "barecodec.h"
#include "context.h"
#include "document/documentfile.h"
#include "editorwindow.h"
#include "platform/textarea.h"
#include "recovery/journal.h"
#include "recovery/startup.h"
#include "settle.h"
#include "support/windowparts.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace bench {

namespace {

using qm::journal::Journal;

// The editor's window with `path` opened as Open opens it, with or without
// a journal started before, as the program starts one.
struct Editor {
  TQuillmark window;
  std::unique_ptr<Journal> journal;

  Editor(const QString& path, const QString& journals) {
    showExposed(&window);
    if (!journals.isEmpty()) {
      journal = Journal::start(window.journaled(), qm::journal::Folder(journals));
      require(journal != nullptr, "starting a journal");
    }
    window.openFile(path);
    require(window.documentFile()->isFile(), "opening in the editor");
    settle();
    idle();
  }

  // The writer's work after a command is left out of the timings: it runs
  // beside the window, never in its way, but on a machine of two cores it
  // would slow whichever side runs next. The journal's own timer hands it
  // the edits, in whichever run it fires.
  void idle() {
    if (journal)
      journal->waitForWriter();
  }
};

Nanos typeKey(Editor& editor) {
  const Nanos time = typeInMiddle(&editor.window, qmtest::documentArea(&editor.window));
  editor.idle();
  return time;
}

Nanos bold(Editor& editor) {
  const Nanos time = boldEight(editor.window, endOf(qmtest::documentArea(&editor.window)) / 2);
  editor.idle();
  return time;
}

Nanos save(Editor& editor, const QString& path) {
  const Nanos time = timed([&] { require(editor.window.writeDocument(path), "saving"); });
  editor.idle();
  return time;
}

void editing(const Context& context, const QString& journals) {
  Editor on(context.inputs.mb20, journals);
  Editor off(context.inputs.mb20, QString());
  const QString baseline = QStringLiteral("the same with no journal");
  Samples samples = interleave(
      context.reps(21), [&] { return typeKey(on); }, [&] { return typeKey(off); });
  context.report->add(QStringLiteral("type a key, middle of 20 MB, journal on"), baseline, samples,
                      1.2);
  samples = interleave(
      context.reps(21), [&] { return bold(on); }, [&] { return bold(off); });
  context.report->add(QStringLiteral("Bold, 8 characters, middle of 20 MB, journal on"), baseline,
                      samples, 1.2);

  const QDir folder(context.inputs.folder);
  const QString onPath = folder.filePath(QStringLiteral("saved-journal-on.txt"));
  const QString offPath = folder.filePath(QStringLiteral("saved-journal-off.txt"));
  samples = interleave(
      context.reps(7), [&] { return save(on, onPath); }, [&] { return save(off, offPath); });
  require(readWholeFile(onPath) == readWholeFile(offPath), "both sides saving the same bytes");
  QFile::remove(onPath);
  QFile::remove(offPath);
  context.report->add(QStringLiteral("save 20 MB, journal on"), baseline, samples, 1.15);
}

// A journal of 20 MB opened from its file and 10,000 edits since: typing in
// runs at a few places, a jump now and then, some deleting.
QByteArray journalOfEdits(const QString& path, int edits) {
  using namespace qm::journal;
  const QByteArray bytes = readWholeFile(path);
  Base base;
  base.fromFile = true;
  const std::optional<qm::MarkedText> text = readTextFile(path);
  require(text.has_value(), "reading the input file");
  base.file = {path, bytes.size(), 0, textHash(*text), text->text.size()};
  base.state.caption = path;
  base.state.documentIsFile = true;
  QByteArray journal = fileHeader() + record(base);
  QRandomGenerator random(20);
  qint64 length = base.file.length;
  qint64 at = length / 2;
  const QStringList typed = {QStringLiteral("の"), QStringLiteral("記事"), QStringLiteral("a"),
                             QStringLiteral("[[リンク]]"), QStringLiteral("\n")};
  for (int i = 0; i < edits; ++i) {
    if (random.bounded(50) == 0)
      at = random.bounded(length + 1);
    Edit edit;
    edit.from = at;
    if (random.bounded(6) == 0) {
      edit.removed = qMin<qint64>(length - at, 1 + random.bounded(3));
    } else {
      edit.inserted.text = typed.at(random.bounded(typed.size()));
    }
    journal += record(edit);
    length += edit.inserted.text.size() - edit.removed;
    at += edit.inserted.text.size();
    if (i % 50 == 0) {
      State state = base.state;
      state.modified = true;
      state.anchor = state.caret = at;
      journal += record(state);
    }
  }
  return journal;
}

Nanos restore(const QString& journalPath) {
  TQuillmark window;
  showExposed(&window);
  const Nanos time = timed([&] {
    const qm::journal::Contents contents = qm::journal::parse(readWholeFile(journalPath));
    require(qm::journal::restoreInto(window.journaled(), contents) ==
                qm::journal::BaseProblem::None,
            "restoring");
    settle();
  });
  require(laidOut(qmtest::documentArea(&window)), "the restored text on screen");
  return time;
}

Nanos open(const QString& path) {
  TQuillmark window;
  showExposed(&window);
  const Nanos time = timed([&] {
    require(window.loadDocument(path), "loading in the editor");
    settle();
  });
  require(laidOut(qmtest::documentArea(&window)), "the opened text on screen");
  return time;
}

void restoring(const Context& context, const QString& journals) {
  const QString journalPath = QDir(journals).filePath(QStringLiteral("restore.journal"));
  require(writeWholeFile(journalPath, journalOfEdits(context.inputs.mb20, 10000)),
          "writing a journal");
  const Samples samples = interleave(
      context.reps(5), [&] { return restore(journalPath); },
      [&] { return open(context.inputs.mb20); });
  // Restoring reads the file as Open does, and besides checks that it still
  // reads as the text the journal was kept against (a strong hash over all
  // of it, a third of an Open) and replays the edits: a one-off at the start
  // after a crash, within twice an Open.
  context.report->add(QStringLiteral("restore 20 MB with 10,000 recorded edits"),
                      QStringLiteral("open the same 20 MB file"), samples, 2.0);
}

} // namespace

void runJournalScenarios(const Context& context) {
  QTemporaryDir journals;
  require(journals.isValid(), "making a folder for journals");
  editing(context, journals.path());
  restoring(context, journals.path());
}

} // namespace bench
