// Loading a file into Memo1 and saving Memo1 to a file, against iconv and a
// bare QPlainTextEdit.

#include "barecodec.h"
#include "context.h"
#include "platform/textarea.h"
#include "settle.h"
#include "window/quillmark.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

namespace bench {

namespace {

const QString kBareLoad = QStringLiteral("read + iconv + CR LF + setPlainText");
const QString kBareSave = QStringLiteral("toPlainText + CR LF + iconv + one write");

// Open's own work on a fresh, shown window, until the text is on screen.
Nanos loadEditor(const QString& path) {
  TQuillmark window;
  showExposed(&window);
  const Nanos time = timed([&] {
    require(window.loadDocument(path), "loading in the editor");
    settle();
  });
  require(laidOut(window.Memo1), "the editor showing the loaded text");
  return time;
}

void loadBare(BareWindow& window, const QString& path) {
  {
    QString text;
    {
      const QByteArray bytes = readWholeFile(path);
      text = decodeCp932(bytes);
    }
    window.main->setPlainText(text);
  }
  settle();
}

Nanos loadBare(const QString& path, const Look& look) {
  BareWindow window(look);
  showExposed(&window);
  const Nanos time = timed([&] { loadBare(window, path); });
  require(laidOut(window.main), "the bare window showing the loaded text");
  return time;
}

// Both sides read the same text from the file, or the comparison is void.
void checkSameText(const QString& path, const Look& look) {
  TQuillmark editor;
  require(editor.loadDocument(path), "loading in the editor");
  BareWindow bare(look);
  loadBare(bare, path);
  require(editor.Memo1->text() == bare.main->toPlainText(), "both sides loading the same text");
}

void load(const Context& context, const QString& label, const QString& path, int reps,
          double goal) {
  const Samples samples = interleave(
      reps, [&] { return loadEditor(path); }, [&] { return loadBare(path, context.look); });
  context.report->add(QStringLiteral("load ") + label, kBareLoad, samples, goal);
}

void save(const Context& context, const QString& label, const QString& path, int reps,
          double goal) {
  TQuillmark editor;
  showExposed(&editor);
  require(editor.loadDocument(path), "loading in the editor");
  BareWindow bare(context.look);
  showExposed(&bare);
  loadBare(bare, path);
  settle();

  const QDir folder(context.inputs.folder);
  const QString editorPath = folder.filePath(QStringLiteral("saved-editor.txt"));
  const QString barePath = folder.filePath(QStringLiteral("saved-bare.txt"));
  const Samples samples = interleave(
      reps,
      [&] {
        return timed([&] { require(editor.writeDocument(editorPath), "saving in the editor"); });
      },
      [&] {
        return timed([&] {
          const QByteArray bytes = encodeCp932(bare.main->toPlainText());
          require(writeWholeFile(barePath, bytes), "saving in the bare window");
        });
      });
  const QByteArray original = readWholeFile(path);
  require(readWholeFile(editorPath) == original, "the editor saving the loaded bytes");
  require(readWholeFile(barePath) == original, "the bare side saving the loaded bytes");
  QFile::remove(editorPath);
  QFile::remove(barePath);
  context.report->add(QStringLiteral("save ") + label, kBareSave, samples, goal);
}

} // namespace

void runFileScenarios(const Context& context) {
  const Inputs& in = context.inputs;
  checkSameText(in.mb1, context.look);
  checkSameText(in.line5mb, context.look);

  load(context, QStringLiteral("1 MB"), in.mb1, context.reps(11), 0);
  load(context, QStringLiteral("20 MB"), in.mb20, context.reps(7), 1.15);
  load(context, QStringLiteral("100 MB"), in.mb100, context.reps(5), 1.15);
  load(context, QStringLiteral("5 MB single line"), in.line5mb, context.reps(3), 0);

  save(context, QStringLiteral("1 MB"), in.mb1, context.reps(11), 0);
  save(context, QStringLiteral("20 MB"), in.mb20, context.reps(7), 1.15);
  save(context, QStringLiteral("100 MB"), in.mb100, context.reps(5), 1.15);
  save(context, QStringLiteral("5 MB single line"), in.line5mb, context.reps(3), 0);
}

} // namespace bench
