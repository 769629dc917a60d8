// Loading a file into Memo1 and saving Memo1 to a file, against iconv and a
// bare QPlainTextEdit.

#include "barecodec.h"
#include "context.h"
#include "editorwindow.h"
#include "document/document.h"
#include "document/documentfile.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

namespace bench {

namespace {

const QString kBareLoad = QStringLiteral("read + iconv + CR LF + setPlainText");
const QString kBareSave = QStringLiteral("toPlainText + CR LF + iconv + one write");

void loadBare(BareWindow& window, const QString& path) {
  {
    // The nested scopes let go of the file's bytes before setPlainText() and of the decoded text
    // before settle(), so these copies are not held any longer than the load needs them.
    QString text;
    {
      const QByteArray bytes = readWholeFile(path);
      text = decodeCp932(bytes);
    }
    window.main->setPlainText(text);
  }
  settle();
}

// Mirrors loadEditor(): a fresh window is built and shown before the clock starts, and the check
// that the text is laid out comes after it stops.
Nanos loadBare(const QString& path, const Look& look) {
  BareWindow window(look);
  showExposed(&window);
  const Nanos time = timed([&] { loadBare(window, path); });
  require(laidOut(window.main), "the bare window showing the loaded text");
  return time;
}

// Both sides read the same text from the file, or the comparison is void.
void checkSameText(const QString& path, const Look& look) {
  // Neither window is shown, since only the text matters here. The comparison also covers line
  // breaks, as both sides must have turned CR LF into the same character.
  TQuillmark editor;
  require(editor.loadDocument(path), "loading in the editor");
  BareWindow bare(look);
  loadBare(bare, path);
  require(qmtest::documentArea(&editor)->model()->text() == bare.main->toPlainText(),
          "both sides loading the same text");
}

void load(const Context& context, const QString& label, const QString& path, int reps,
          double goal) {
  // Each run opens a new window on either side, so no run gains from a document that is already
  // loaded. The editor's time comes first and the baseline's second, as in the other rows.
  const Samples samples = interleave(
      reps, [&] { return loadEditor(path); }, [&] { return loadBare(path, context.look); });
  context.report->add(QStringLiteral("load ") + label, kBareLoad, samples, goal);
}

// A file without line breaks against one of the same size with them, both
// opened in the editor.
void loadOneLine(const Context& context, const QString& label, const QString& line,
                 const QString& lines, int reps, double goal) {
  // Both callbacks use the editor, so the result shows what the missing line breaks cost and not
  // how the editor compares with a bare widget.
  const Samples samples = interleave(
      reps, [&] { return loadEditor(line); }, [&] { return loadEditor(lines); });
  context.report->add(QStringLiteral("load ") + label + QStringLiteral(" single line"),
                      QStringLiteral("load of ") + label + QStringLiteral(" with line breaks"),
                      samples, goal);
}

void save(const Context& context, const QString& label, const QString& path, int reps,
          double goal) {
  // Unlike the load rows, both windows are loaded once and then saved repeatedly, so loading stays
  // out of the figures.
  TQuillmark editor;
  showExposed(&editor);
  require(editor.loadDocument(path), "loading in the editor");
  BareWindow bare(context.look);
  showExposed(&bare);
  loadBare(bare, path);
  settle();

  // Both sides write to the same folder, but under different names, so that each result can be
  // compared with the original afterwards. Every run replaces the file of the run before.
  const QDir folder(context.inputs.folder);
  const QString editorPath = folder.filePath(QStringLiteral("saved-editor.txt"));
  const QString barePath = folder.filePath(QStringLiteral("saved-bare.txt"));
  const Samples samples = interleave(
      reps,
      [&] {
        return timed([&] { require(editor.writeDocument(editorPath), "saving in the editor"); });
      },
      [&] {
        // Fetching the text, expanding the line breaks, encoding and writing all count, since the
        // editor's save also has to get from its document to a file.
        return timed([&] {
          const QByteArray bytes = encodeCp932(bare.main->toPlainText());
          require(writeWholeFile(barePath, bytes), "saving in the bare window");
        });
      });
  // Checked once after all the runs, so it is the last save of each side that is compared.
  // Matching the original byte for byte requires that decoding and encoding undo each other,
  // including the CR LF line breaks.
  const QByteArray original = readWholeFile(path);
  require(readWholeFile(editorPath) == original, "the editor saving the loaded bytes");
  require(readWholeFile(barePath) == original, "the bare side saving the loaded bytes");
  QFile::remove(editorPath);
  QFile::remove(barePath);
  context.report->add(QStringLiteral("save ") + label, kBareSave, samples, goal);
}

// The same text opened, or saved, from its UTF-8 file and from its
// Shift-JIS file: reading UTF-8, and deciding that a file is, costs about
// what reading Shift-JIS does.
void loadUtf8(const Context& context, const QString& label, const QString& utf8,
              const QString& shiftJis, int reps, double goal) {
  TQuillmark check;
  require(check.loadDocument(utf8), "loading UTF-8 in the editor");
  // If the file were taken for another encoding, the row would time the wrong decoder.
  require(check.documentFile()->format().encoding == qm::textfile::Encoding::Utf8, "UTF-8 found");
  // Kept before the second load replaces the document in the same window.
  const QString text = check.documentArea()->model()->text();
  require(check.loadDocument(shiftJis) && check.documentArea()->model()->text() == text,
          "both files holding the same text");
  const Samples samples = interleave(
      reps, [&] { return loadEditor(utf8); }, [&] { return loadEditor(shiftJis); });
  context.report->add(QStringLiteral("load ") + label + QStringLiteral(" UTF-8"),
                      QStringLiteral("load of the same text in Shift-JIS"), samples, goal);
}

void saveUtf8(const Context& context, const QString& label, const QString& utf8,
              const QString& shiftJis, int reps, double goal) {
  // Two windows are needed because each document is saved in the encoding it was loaded from; the
  // byte comparisons at the end hold both to that.
  TQuillmark fromUtf8;
  showExposed(&fromUtf8);
  require(fromUtf8.loadDocument(utf8), "loading UTF-8 in the editor");
  TQuillmark fromShiftJis;
  showExposed(&fromShiftJis);
  require(fromShiftJis.loadDocument(shiftJis), "loading Shift-JIS in the editor");
  settle();

  const QDir folder(context.inputs.folder);
  const QString utf8Path = folder.filePath(QStringLiteral("saved-utf8.txt"));
  const QString shiftJisPath = folder.filePath(QStringLiteral("saved-shiftjis.txt"));
  const Samples samples = interleave(
      reps,
      [&] { return timed([&] { require(fromUtf8.writeDocument(utf8Path), "saving UTF-8"); }); },
      [&] {
        return timed(
            [&] { require(fromShiftJis.writeDocument(shiftJisPath), "saving Shift-JIS"); });
      });
  require(readWholeFile(utf8Path) == readWholeFile(utf8), "the UTF-8 bytes saved back");
  require(readWholeFile(shiftJisPath) == readWholeFile(shiftJis), "the Shift-JIS bytes saved back");
  QFile::remove(utf8Path);
  QFile::remove(shiftJisPath);
  context.report->add(QStringLiteral("save ") + label + QStringLiteral(" UTF-8"),
                      QStringLiteral("save of the same text in Shift-JIS"), samples, goal);
}

// `count` characters Shift-JIS cannot hold, spread evenly over `text`:
// dashes, accented letters, bullets and a character outside the BMP.
QString withUnencodable(const QString& text, int count) {
  // Used in turn. The last one is a surrogate pair, so four insertions add five UTF-16 units;
  // reserving two per insertion is enough for any count.
  const QString kinds[] = {QStringLiteral("\u2013"), QStringLiteral("\u00E9"),
                           QStringLiteral("\u2022"), QStringLiteral("\U00020BB7")};
  // Rounded down, so some text can be left over for the final append. With 10 units and a count of
  // 4 the step is 2: four pieces of 2 are each followed by a character, and the last 2 units come
  // after the loop. The count must not be zero.
  const qsizetype step = text.size() / count;
  QString out;
  out.reserve(text.size() + 2 * count);
  for (int i = 0; i < count; ++i) {
    out += QStringView(text).mid(i * step, step);
    out += kinds[i % 4];
  }
  out += QStringView(text).mid(count * step);
  return out;
}

// Save of 20 MB with 100,000 characters written as references, once the
// user has agreed, against the save of the same 20 MB without them.
void saveReferences(const Context& context, int reps, double goal) {
  // Serves both as the number of characters inserted and as the number of references expected in
  // the saved file.
  constexpr int kCount = 100000;
  TQuillmark plain;
  showExposed(&plain);
  require(plain.loadDocument(context.inputs.mb20), "loading in the editor");
  TQuillmark marked;
  showExposed(&marked);
  // Set directly as text, because a Shift-JIS file could not hold these characters. The plain
  // window must be loaded first, as its text is the source.
  qmtest::documentArea(&marked)->model()->loadText(
      withUnencodable(qmtest::documentArea(&plain)->model()->text(), kCount));
  settle();

  const QDir folder(context.inputs.folder);
  const QString plainPath = folder.filePath(QStringLiteral("saved-plain.txt"));
  const QString markedPath = folder.filePath(QStringLiteral("saved-references.txt"));
  // The question comes once; Yes holds for the document from then on.
  QTimer::singleShot(0, [] {
    // Runs inside the event loop of the modal question, while writeDocument() is still waiting for
    // the answer. The timer therefore has to be started before that call. If no message box is
    // active when it fires, it does nothing.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      for (QAbstractButton* button : box->buttons()) {
        // Found by role and not by caption, so the wording of the button does not matter.
        if (box->buttonRole(button) == QMessageBox::YesRole)
          button->click();
      }
    }
  });
  // This untimed save gets the question answered, so that no timed run includes a dialog.
  require(marked.writeDocument(markedPath), "agreeing to references");
  const Samples samples = interleave(
      reps,
      [&] {
        return timed([&] { require(marked.writeDocument(markedPath), "saving with references"); });
      },
      [&] {
        return timed([&] { require(plain.writeDocument(plainPath), "saving in the editor"); });
      });
  // The generated article contains no ampersand, so every "&#" comes from a reference. The exact
  // count also shows that the surrogate pair became one reference and not two.
  require(readWholeFile(markedPath).count("&#") == kCount, "every such character a reference");
  QFile::remove(plainPath);
  QFile::remove(markedPath);
  context.report->add(QStringLiteral("save 20 MB, 100,000 references"),
                      QStringLiteral("save of the 20 MB without them"), samples, goal);
}

} // namespace

void runFileScenarios(const Context& context) {
  const Inputs& in = context.inputs;
  // Compares the sides before anything is measured, once on text with line breaks and once on a
  // single line. The smaller files are used for this; the larger ones come from the same
  // generator.
  checkSameText(in.mb1, context.look);
  checkSameText(in.line5mb, context.look);

  // Repetitions go down as the files grow, to limit the running time. In a quick run reps() cuts
  // every count here to 3.
  load(context, QStringLiteral("1 MB"), in.mb1, context.reps(11), 0);
  load(context, QStringLiteral("20 MB"), in.mb20, context.reps(7), 1.15);
  load(context, QStringLiteral("100 MB"), in.mb100, context.reps(5), 1.15);
  load(context, QStringLiteral("5 MB single line"), in.line5mb, context.reps(3), 0);
  // The file without line breaks goes first, as the side being measured, and the one with them
  // second, as its baseline.
  loadOneLine(context, QStringLiteral("50 MB"), in.line50mb, in.mb50, context.reps(5), 1.0);

  save(context, QStringLiteral("1 MB"), in.mb1, context.reps(11), 0);
  save(context, QStringLiteral("20 MB"), in.mb20, context.reps(7), 1.15);
  save(context, QStringLiteral("100 MB"), in.mb100, context.reps(5), 1.15);
  save(context, QStringLiteral("5 MB single line"), in.line5mb, context.reps(3), 0);
  saveReferences(context, context.reps(7), 1.5);

  // The label gives the size of the Shift-JIS file. The UTF-8 file holds the same text in more
  // bytes, so the two sides match in characters and not in bytes read.
  loadUtf8(context, QStringLiteral("20 MB"), in.mb20utf8, in.mb20, context.reps(7), 1.15);
  loadUtf8(context, QStringLiteral("100 MB"), in.mb100utf8, in.mb100, context.reps(5), 1.15);
  saveUtf8(context, QStringLiteral("20 MB"), in.mb20utf8, in.mb20, context.reps(7), 1.15);
  saveUtf8(context, QStringLiteral("100 MB"), in.mb100utf8, in.mb100, context.reps(5), 1.15);
}

} // namespace bench
