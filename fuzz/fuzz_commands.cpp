// Drives the window's commands (markup, holding areas, selection toggle,
// undo, word wrap, showing and hiding the holding areas) and a few keys
// (moving, selecting, deleting, typing) in the order the input gives, and
// checks after every step that the three text areas, their code marks and
// the selection are what a plain string model predicts: every character
// keeps the mark it was loaded with, wherever the commands take it. The text
// may be one line long enough for the text area to keep it in several
// pieces, which nothing may tell from a short one.

#include "format/cp932.h"
#include "platform/datesep.h"
#include "platform/textarea.h"
#include "support/bytes.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QTest>
#include <vector>

namespace {

// Text with each character's mark, -1 for none.
struct Piece {
  QString text;
  QList<int> codes;

  static Piece plain(const QString& text) { return {text, QList<int>(text.size(), -1)}; }
  static Piece of(const qm::MarkedText& marked) {
    Piece piece = plain(marked.text);
    for (const qm::CodeMark& mark : marked.marks)
      piece.codes[mark.index] = mark.code;
    return piece;
  }
  qm::MarkedText marked() const {
    qm::MarkedText result{text, {}};
    for (qsizetype i = 0; i < codes.size(); ++i) {
      if (codes[i] >= 0)
        result.marks.push_back({i, quint16(codes[i])});
    }
    return result;
  }
  Piece mid(qsizetype from, qsizetype n = -1) const {
    return {text.mid(from, n), codes.mid(from, n)};
  }
  Piece operator+(const Piece& other) const { return {text + other.text, codes + other.codes}; }
  bool operator==(const Piece& other) const { return text == other.text && codes == other.codes; }
};

struct Model {
  Piece text;
  int start = 0; // selection, in characters
  int end = 0;
  Piece memo2;
  Piece memo3;

  Piece selected() const { return text.mid(start, end - start); }
  void replace(const Piece& with) {
    text = text.mid(0, start) + with + text.mid(end);
    start = end = start + int(with.text.size());
  }
};

// A menu item by its object name, and what it does to the model.
struct Command {
  const char* name;
  std::function<void(Model&)> apply;
  QAction* item = nullptr;

  bool is(const char* other) const { return qstrcmp(name, other) == 0; }
};

// A key pressed in the document area. The anchor of a selection is its start.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::function<void(Model&)> apply;
};

std::vector<Key> keys() {
  const auto collapse = [](Model& m, int at) { m.start = m.end = at; };
  const auto remove = [](Model& m, int from, int to) {
    m.start = from, m.end = to;
    m.replace(Piece());
  };
  const auto length = [](const Model& m) { return int(m.text.text.size()); };
  return {
      {Qt::Key_Right, Qt::NoModifier,
       [=](Model& m) { collapse(m, m.start != m.end ? m.end : qMin(m.end + 1, length(m))); }},
      {Qt::Key_Left, Qt::NoModifier,
       [=](Model& m) { collapse(m, m.start != m.end ? m.start : qMax(m.start - 1, 0)); }},
      {Qt::Key_Right, Qt::ShiftModifier, [=](Model& m) { m.end = qMin(m.end + 1, length(m)); }},
      {Qt::Key_Backspace, Qt::NoModifier,
       [=](Model& m) {
         if (m.start == m.end)
           remove(m, qMax(m.start - 1, 0), m.end);
         else
           m.replace(Piece());
       }},
      {Qt::Key_Delete, Qt::NoModifier,
       [=](Model& m) {
         if (m.start == m.end)
           remove(m, m.start, qMin(m.end + 1, length(m)));
         else
           m.replace(Piece());
       }},
      {Qt::Key_X, Qt::NoModifier, [](Model& m) { m.replace(Piece::plain(QStringLiteral("x"))); }},
  };
}

std::function<void(Model&)> wrap(QString prefix, QString suffix) {
  return [prefix, suffix](Model& m) {
    m.replace(Piece::plain(prefix) + m.selected() + Piece::plain(suffix));
  };
}

std::function<void(Model&)> heading(int level) {
  const QString marks(level, QLatin1Char('='));
  return wrap("\n" + marks + " ", " " + marks + "\n");
}

std::vector<Command> commands(const QObject* window) {
  const auto cutTo = [](Piece Model::*area) {
    return [area](Model& m) {
      m.*area = m.selected();
      m.replace(Piece());
    };
  };
  const auto copyTo = [](Piece Model::*area) {
    return [area](Model& m) { m.*area = m.selected(); };
  };
  const auto pasteFrom = [](Piece Model::*area) {
    return [area](Model& m) { m.replace(m.*area); };
  };
  const auto nothing = [](Model&) {};
  const QString today = qm::formatDate(QDate::currentDate(), qm::dateSeparator(QLocale::system()));
  std::vector<Command> all{
      {"mnuTagLink", wrap("[[", "]]")},
      {"conTagBold", wrap("'''", "'''")},
      {"mnuTagItalic", wrap("''", "''")},
      {"conCommentOut", wrap("<!--", "-->")},
      {"mnuNowiki", wrap("<nowiki>", "</nowiki>")},
      {"mnuTagExlink1", wrap("[", "]")},
      {"conRedirect", wrap("#REDIRECT [[", "]]")},
      {"mnuImageLink", wrap("[[画像:", "]]")},
      {"mnuMsgStub", wrap("", "{{stub}}")},
      {"mnuMsgAimai", wrap("", "{{aimai}}")},
      {"mnuInsSign1", wrap("", " ~~~~")},
      {"mnuGetDay", [today](Model& m) { m.replace(Piece::plain(today)); }},
      {"mnuHeading1", heading(1)},
      {"mnuHeading4", heading(4)},
      {"mnuHeading6", heading(6)},
      {"mnuCut2", cutTo(&Model::memo2)},
      {"mnuCopy2", copyTo(&Model::memo2)},
      {"mnuPaste2", pasteFrom(&Model::memo2)},
      {"mnuCut3", cutTo(&Model::memo3)},
      {"mnuCopy3", copyTo(&Model::memo3)},
      {"mnuPaste3", pasteFrom(&Model::memo3)},
      {"mnuExShow2", nothing},
      {"mnuExShow3", nothing},
      // Every command above is a replacement that cannot be undone.
      {"mnuUndo", nothing},
      {"conUndo", nothing},
      {"mnuSelectAll",
       [](Model& m) {
         if (m.end - m.start == m.text.text.size())
           m.end = m.start;
         else
           m.start = 0, m.end = int(m.text.text.size());
       }},
      {"mnuWordWrap", [](Model& m) { m.start = m.end = 0; }},
  };
  for (Command& command : all)
    command.item = qmtest::action(window, QLatin1String(command.name));
  return all;
}

// Plain characters, and characters as a file gives them: 纊 and ≒ from
// their other codes (and 纊 from its own), a raw lead byte and a raw LF.
const QList<Piece> kAlphabet = [] {
  QList<Piece> alphabet;
  for (QChar c : QStringLiteral("a日\nｱ=[ 纊"))
    alphabet.append(Piece::plain(c));
  alphabet.append({QStringLiteral("纊"), {0xED40}});
  alphabet.append({QStringLiteral("≒"), {0x8790}});
  alphabet.append({QString(QChar(qm::cp932::kEscapeBase + 0x81)), {0x81}});
  alphabet.append({QString(QChar(qm::cp932::kEscapeBase + 0x0A)), {0x0A}});
  return alphabet;
}();

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "model and window disagree: %s\n", what);
    std::abort();
  }
}

TQuillmark* window() {
  static TQuillmark* w = [] {
    static int argc = 1;
    static char name[] = "fuzz_commands";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return new TQuillmark;
  }();
  return w;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  window();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQuillmark* w = window();
  static const std::vector<Command> all = commands(w);
  static const std::vector<Key> allKeys = keys();
  static qm::TextArea* const document = qmtest::documentArea(w);
  static qm::TextArea* const top = qmtest::topHoldingArea(w);
  static qm::TextArea* const bottom = qmtest::bottomHoldingArea(w);
  static QAction* const showTop = qmtest::action(w, "mnuExShow2");
  static QAction* const showBottom = qmtest::action(w, "mnuExShow3");
  static QAction* const wordWrap = qmtest::action(w, "mnuWordWrap");

  // The first bytes up to a zero byte make a pattern, and the byte after it
  // how often the text repeats it: long enough, it fills several of the
  // blocks the text area joins loaded lines into, or makes a line the text
  // area keeps in pieces. The rest are steps.
  Model model;
  size_t i = 0;
  Piece pattern;
  for (; i < size && data[i] != 0 && i < 64; ++i)
    pattern = pattern + kAlphabet.at(data[i] % kAlphabet.size());
  ++i;
  const int repeats = i < size ? (1 + data[i] % 48) * (data[i] >= 0x80 ? 8 : 1) : 1;
  ++i;
  for (int r = 0; r < repeats; ++r)
    model.text = model.text + pattern;
  document->model()->loadText(model.text.marked());
  top->model()->loadText(QString());
  bottom->model()->loadText(QString());

  bool typedSinceReplacement = false;
  for (; i < size; ++i) {
    const uint8_t op = data[i];
    if (op < 0x40 && i + 2 < size) {
      // Select a range, as the mouse would, anywhere in a long text.
      const int length = int(model.text.text.size());
      model.start = (op * 65536 + data[i + 1] * 256 + data[i + 2]) % (length + 1);
      i += 2;
      model.end = i + 1 < size ? model.start + data[++i] % (length - model.start + 1) : model.start;
      document->selectRange(model.start, model.end);
    } else if (op >= 0xF0) {
      const Key& key = allKeys[op % allKeys.size()];
      const QString before = model.text.text;
      QTest::keyClick(document, key.key, key.modifiers);
      key.apply(model);
      typedSinceReplacement = typedSinceReplacement || model.text.text != before;
    } else {
      const Command& command = all[op % all.size()];
      const bool undo = command.is("mnuUndo") || command.is("conUndo");
      // Keys can be undone, which the model does not follow: no undo after
      // them until a command has dropped what could be undone.
      if (undo && typedSinceReplacement)
        continue;
      if (!undo && !command.is("mnuSelectAll") && !command.is("mnuExShow2") &&
          !command.is("mnuExShow3"))
        typedSinceReplacement = false;
      command.item->trigger();
      command.apply(model);
    }
    const qm::TextArea::Range selection = document->selectedRange();
    check(Piece::of(document->model()->markedText()) == model.text, "document text and marks");
    check(selection.from == model.start && selection.to == model.end, "selection");
    check(Piece::of(top->model()->markedText()) == model.memo2, "top holding area");
    check(Piece::of(bottom->model()->markedText()) == model.memo3, "bottom holding area");
    check(document->model()->length() == model.text.text.size(), "length");
    check(!top->isHidden() == showTop->isChecked(), "top area check mark");
    check(!bottom->isHidden() == showBottom->isChecked(), "bottom area check mark");
    check(document->wordWrap() == wordWrap->isChecked(), "word wrap check mark");
  }
  return 0;
}
