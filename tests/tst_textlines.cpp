// What a writer sees is the text's lines, however the area stores them:
// lines opened from a file, pasted, typed or restored wrap only at the right
// edge, are one row each without word wrap, and Home, End, Up, Down and a
// triple click work on them as on the lines of a plain text box. Lines longer
// than the area keeps whole are cut into pieces; of those only the triple
// click is asked for.

#include "document/loadedblocks.h"
#include "format/cp932.h"
#include "platform/textarea.h"
#include "recovery/startup.h"
#include "support/actions.h"
#include "support/dialogscript.h"
#include "support/files.h"
#include "support/shownwindow.h"
#include "support/windowdriver.h"
#include "window/quillmark.h"

#include <memory>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using Qt::StringLiterals::operator""_s;

namespace {

enum class Origin { Opened, Pasted, Typed, Restored };

// A paragraph of `length` characters: Japanese prose, or English words.
QString paragraph(int length, bool japanese) {
  static const QString sentences[] = {
      u"東京都の歴史は古く、江戸時代には幕府が置かれ、明治時代に東京と改められた。"_s,
      u"人口は約千四百万人で、日本の政治、経済、文化の中心地である。"_s,
      u"「ｶﾀｶﾅ」の表記（半角）や記号も使われる。"_s};
  static const QString words[] = {u"The "_s,  u"history "_s, u"of "_s,   u"Tokyo "_s,
                                  u"goes "_s, u"back "_s,    u"to "_s,   u"the "_s,
                                  u"Edo "_s,  u"period, "_s, u"when "_s, u"shoguns "_s};
  QString text;
  for (int i = 0; text.size() < length; ++i)
    text += japanese ? sentences[i % 3] : words[i % 12];
  text.truncate(length);
  return text;
}

// The lines of the text around the paragraph: a heading, a list item, a
// template and a sentence before it, two lines after it.
QString articleWith(const QString& line) {
  return u"== 歴史 ==\n* 江戸時代\n{{要出典|date=2024年}}\n短い文。\n"_s + line +
         u"\n後の行。\n最後"_s;
}
constexpr int kParagraphLine = 4;

struct Line {
  qsizetype from;
  qsizetype to; // its line break left out
};

std::vector<Line> linesOf(const QString& text) {
  std::vector<Line> lines;
  qsizetype from = 0;
  for (;;) {
    const qsizetype end = text.indexOf(u'\n', from);
    lines.push_back({from, end < 0 ? text.size() : end});
    if (end < 0)
      return lines;
    from = end + 1;
  }
}

// Where the rows of the area start, in text positions, all blocks laid out.
std::vector<qsizetype> rowStarts(qm::TextArea* area) {
  std::vector<qsizetype> starts;
  QTextDocument* store = area->document();
  for (QTextBlock block = store->begin(); block.isValid(); block = block.next()) {
    store->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
      starts.push_back(
          area->model()->textPosition(block.position() + layout->lineAt(i).textStart()));
  }
  return starts;
}

// The width the area lays its rows out in.
qreal rowWidth(qm::TextArea* area) {
  const QTextBlock block = area->document()->begin();
  area->document()->documentLayout()->blockBoundingRect(block);
  return block.layout()->lineAt(0).width();
}

// Where the rows of `text` start, in positions of `text`, laid out alone as
// the area lays out a block.
std::vector<qsizetype> rowStartsAlone(qm::TextArea* area, const QString& text) {
  QTextLayout layout(text, area->document()->defaultFont());
  layout.setTextOption(area->document()->defaultTextOption());
  layout.beginLayout();
  std::vector<qsizetype> starts;
  const qreal width = rowWidth(area);
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    starts.push_back(line.textStart());
  }
  layout.endLayout();
  return starts;
}

// The rows of `line` in the area.
std::vector<qsizetype> rowsIn(const std::vector<qsizetype>& starts, Line line) {
  std::vector<qsizetype> rows;
  for (qsizetype start : starts) {
    if (start >= line.from && (start < line.to || (start == line.from && line.from == line.to)))
      rows.push_back(start - line.from);
  }
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

QString originName(Origin origin) {
  switch (origin) {
  case Origin::Opened:
    return u"opened"_s;
  case Origin::Pasted:
    return u"pasted"_s;
  case Origin::Typed:
    return u"typed"_s;
  case Origin::Restored:
    return u"restored"_s;
  }
  return {};
}

} // namespace

Q_DECLARE_METATYPE(Origin)

class TestTextLines : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void rowsAndKeysFollowTheLines_data();
  void rowsAndKeysFollowTheLines();
  void tripleClickDragsByLines_data();
  void tripleClickDragsByLines();
  void tripleClickDragPastTheEdgeScrolls();
  void shortenedLineIsWhole_data();
  void shortenedLineIsWhole();

private:
  void bringIn(const QString& text, Origin origin);
  QString rowsNotFollowingLines(const QString& text) const;
  qm::TextArea* area() const { return m_window->documentArea(); }
  Line caretLine() const;

  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<ShownWindow> m_window;
  std::unique_ptr<DialogScript> m_script;
};

void TestTextLines::initTestCase() {
  QApplication::setQuitOnLastWindowClosed(false);
}

void TestTextLines::init() {
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  m_window = std::make_unique<ShownWindow>();
  m_window->window.setBusyDelays({0, 24 * 3600 * 1000});
  m_script = std::make_unique<DialogScript>(m_dir->path());
}

void TestTextLines::cleanup() {
  m_script.reset();
  m_window.reset();
  m_dir.reset();
}

// Puts `text` into the document area as it comes in by `origin`. Typing
// goes by keys (ASCII) or by input method commits of a phrase (Japanese);
// a paragraph of thousands of characters, which no test can type key by key
// within its time, is pasted but for its last 200 characters, which are
// typed: the keys then land in the long line.
void TestTextLines::bringIn(const QString& text, Origin origin) {
  switch (origin) {
  case Origin::Opened: {
    QString crlf = text;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    const qm::cp932::EncodeResult bytes = qm::cp932::encode(crlf);
    QVERIFY(qmtest::putFile(m_dir->filePath(u"doc.txt"_s), bytes.bytes));
    qmtest::runActions(&m_window->window, *m_script, u"Ctrl+O open:doc.txt"_s);
    QCOMPARE(m_script->problems().join(u" / "_s), QString());
    break;
  }
  case Origin::Pasted:
    QApplication::clipboard()->setText(text);
    m_window->key(Qt::Key_V, Qt::ControlModifier);
    break;
  case Origin::Typed: {
    const std::vector<Line> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
      QString line = text.mid(lines[i].from, lines[i].to - lines[i].from);
      if (line.size() > 1001) {
        QApplication::clipboard()->setText(line.left(line.size() - 200));
        m_window->key(Qt::Key_V, Qt::ControlModifier);
        line = line.right(200);
      }
      for (qsizetype at = 0; at < line.size(); at += 20)
        m_window->type(line.mid(at, 20));
      if (i + 1 < lines.size())
        m_window->key(Qt::Key_Return);
    }
    break;
  }
  case Origin::Restored: {
    // A journal whose base holds the text, restored as a start does.
    qm::journal::Contents journal;
    journal.status = qm::journal::Contents::Status::Ok;
    journal.base.texts[0] = qm::MarkedText{text, {}};
    const qm::journal::Journaled journaled{
        {area(), m_window->topHoldingArea(), m_window->bottomHoldingArea()},
        m_window->window.documentFile()};
    QCOMPARE(qm::journal::restoreInto(journaled, journal), qm::journal::BaseProblem::None);
    break;
  }
  }
  QCOMPARE(area()->model()->text(), text);
  // The keys that follow go where a person's would: to the area, the window
  // active again after the dialog.
  QVERIFY(qmtest::showActive(&m_window->window));
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(area()));
}

// What differs from a text whose lines up to the length kept whole have
// the rows they have laid out alone (one row each without word wrap): empty
// when nothing does.
QString TestTextLines::rowsNotFollowingLines(const QString& text) const {
  if (area()->model()->text() != text)
    return u"the text differs"_s;
  const std::vector<qsizetype> starts = rowStarts(area());
  int number = 0;
  for (const Line& line : linesOf(text)) {
    ++number;
    if (line.to - line.from > qm::blocks::kLongLine)
      continue;
    const std::vector<qsizetype> rows = rowsIn(starts, line);
    if (rows != rowStartsAlone(area(), text.mid(line.from, line.to - line.from)) ||
        (!area()->wordWrap() && rows.size() != 1))
      return u"line %1 of %2 characters has its rows elsewhere"_s.arg(number).arg(line.to - line.from);
  }
  return {};
}

// The line of the text the caret is in, by the text itself.
Line TestTextLines::caretLine() const {
  const QString text = area()->model()->text();
  const qsizetype caret = area()->caretPosition();
  const qsizetype from = text.lastIndexOf(u'\n', caret - 1) + 1;
  const qsizetype end = text.indexOf(u'\n', caret);
  return {caret == 0 ? 0 : from, end < 0 ? text.size() : end};
}

void TestTextLines::rowsAndKeysFollowTheLines_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<bool>("japanese");
  QTest::addColumn<Origin>("origin");
  QTest::addColumn<bool>("wrap");
  QTest::addColumn<int>("width");

  for (int length : {20, 999, 1001, 5000, 10000, 100000}) {
    for (bool japanese : {true, false}) {
      for (Origin origin : {Origin::Opened, Origin::Pasted, Origin::Typed, Origin::Restored}) {
        for (bool wrap : {true, false}) {
          for (int width : {500, 900}) {
            QTest::addRow("%d %s, %s, wrap %s, %d px", length, japanese ? "Japanese" : "ASCII",
                          qPrintable(originName(origin)), wrap ? "on" : "off", width)
                << length << japanese << origin << wrap << width;
          }
        }
      }
    }
  }
}

void TestTextLines::rowsAndKeysFollowTheLines() {
  QFETCH(int, length);
  QFETCH(bool, japanese);
  QFETCH(Origin, origin);
  QFETCH(bool, wrap);
  QFETCH(int, width);
  m_window->window.resize(width, 600);
  QTRY_VERIFY(m_window->window.width() == width || m_window->window.isMaximized());
  if (area()->wordWrap() != wrap)
    m_window->key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
  QCOMPARE(area()->wordWrap(), wrap);
  const QString text = articleWith(paragraph(length, japanese));
  bringIn(text, origin);
  if (QTest::currentTestFailed())
    return;
  const std::vector<Line> lines = linesOf(text);
  const Line long_ = lines[kParagraphLine];
  const bool whole = length <= qm::blocks::kLongLine;

  QCOMPARE(rowsNotFollowingLines(text), QString());

  // Triple clicks: the line with its line break, at the paragraph's middle
  // and on a short line before it.
  const auto tripleClickAt = [&](qsizetype position) {
    area()->selectRange(position, position);
    qmtest::tripleClick(area()->viewport(), area()->cursorRect().center());
    const qm::TextArea::Range range = area()->selectedRange();
    return std::make_pair(range.from, range.to);
  };
  const qsizetype middle = long_.from + length / 2;
  QCOMPARE(tripleClickAt(middle), std::make_pair(long_.from, long_.to + 1));
  QCOMPARE(tripleClickAt(lines[3].from + 2), std::make_pair(lines[3].from, lines[3].to + 1));
  QCOMPARE(tripleClickAt(lines.back().from + 1),
           std::make_pair(lines.back().from, lines.back().to));
  if (!whole)
    return;

  // Keys, from the paragraph's middle: on the row there with word wrap,
  // on the line without.
  const std::vector<qsizetype> alone =
      rowStartsAlone(area(), text.mid(long_.from, long_.to - long_.from));
  qsizetype rowIndex = 0;
  while (rowIndex + 1 < qsizetype(alone.size()) && long_.from + alone[rowIndex + 1] <= middle)
    ++rowIndex;
  const qsizetype rowFrom = long_.from + alone[rowIndex];
  const bool lastRow = rowIndex + 1 == qsizetype(alone.size());
  qsizetype rowTo = lastRow ? long_.to : long_.from + alone[rowIndex + 1];
  // End stops before the space a wrapped row ends in, as in any text box.
  if (!lastRow && text[rowTo - 1].isSpace())
    --rowTo;

  const auto keysFrom = [&](qsizetype at, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    area()->selectRange(at, at);
    m_window->key(key, modifiers);
    const qm::TextArea::Range range = area()->selectedRange();
    return std::make_pair(range.from, range.to);
  };
  QCOMPARE(keysFrom(middle, Qt::Key_Home, Qt::NoModifier), std::make_pair(rowFrom, rowFrom));
  QCOMPARE(keysFrom(middle, Qt::Key_End, Qt::NoModifier), std::make_pair(rowTo, rowTo));
  const qsizetype firstRowEnd =
      alone.size() == 1 ? long_.to
                        : long_.from + alone[1] - (text[long_.from + alone[1] - 1].isSpace());
  QCOMPARE(keysFrom(long_.from, Qt::Key_End, Qt::ShiftModifier),
           std::make_pair(long_.from, firstRowEnd));
  if (!wrap)
    QCOMPARE(firstRowEnd, long_.to);

  // Up and Down: into the row before and after, which without word wrap
  // are the lines before and after.
  keysFrom(middle, Qt::Key_Up, Qt::NoModifier);
  if (rowIndex == 0) {
    QCOMPARE(caretLine().from, lines[kParagraphLine - 1].from);
  } else {
    QCOMPARE(caretLine().from, long_.from);
    QVERIFY(area()->caretPosition() >= long_.from + alone[rowIndex - 1]);
    QVERIFY(area()->caretPosition() <= rowFrom);
  }
  keysFrom(middle, Qt::Key_Down, Qt::NoModifier);
  if (lastRow) {
    QCOMPARE(caretLine().from, lines[kParagraphLine + 1].from);
  } else {
    QCOMPARE(caretLine().from, long_.from);
    QVERIFY(area()->caretPosition() >= long_.from + alone[rowIndex + 1]);
  }
}

// The third press held and dragged to another line: whole lines from the
// one clicked to the one under the pointer, as the widget does with blocks.
void TestTextLines::tripleClickDragsByLines_data() {
  QTest::addColumn<int>("clicked"); // line numbers
  QTest::addColumn<int>("dragged");
  QTest::addColumn<int>("from"); // text positions
  QTest::addColumn<int>("to");
  // The lines 0 to 3 start at 0, 9, 16 and 35 (and are joined in a block
  // when opened), the paragraph at 40.
  QTest::newRow("down to the next line") << 1 << 2 << 9 << 35;
  QTest::newRow("up to the line before") << 2 << 1 << 35 << 9;
  QTest::newRow("down into the paragraph") << 3 << 4 << 35 << 40 + 1501;
}

void TestTextLines::tripleClickDragsByLines() {
  QFETCH(int, clicked);
  QFETCH(int, dragged);
  QFETCH(int, from);
  QFETCH(int, to);
  const QString text = articleWith(paragraph(1500, true));
  bringIn(text, Origin::Opened);
  const std::vector<Line> lines = linesOf(text);
  QCOMPARE(lines[4].from, qsizetype(40));
  const auto pointAt = [&](int line) {
    area()->selectRange(lines[size_t(line)].from + 1, lines[size_t(line)].from + 1);
    return area()->cursorRect().center();
  };
  const QPoint target = pointAt(dragged);
  const QPoint at = pointAt(clicked);
  QWidget* viewport = area()->viewport();
  qmtest::tripleClick(viewport, at, true);
  QMouseEvent move(QEvent::MouseMove, target, viewport->mapToGlobal(target), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, target);
  QCOMPARE(area()->anchorPosition(), qsizetype(from));
  QCOMPARE(area()->caretPosition(), qsizetype(to));
}

// Dragged past the bottom of the view with the button held, the view
// scrolls on by itself while the pointer stays there, as a plain text box
// does, and the selection goes on by whole lines to the end.
void TestTextLines::tripleClickDragPastTheEdgeScrolls() {
  QString text;
  for (int i = 0; i < 200; ++i)
    text += u"行 %1\n"_s.arg(i);
  bringIn(text, Origin::Opened);
  const std::vector<Line> lines = linesOf(text);
  QWidget* viewport = area()->viewport();
  area()->selectRange(lines[2].from + 1, lines[2].from + 1);
  const QPoint at = area()->cursorRect().center();
  const qsizetype shownEnd = area()->model()->textPosition(
      area()->cursorForPosition(QPoint(at.x(), viewport->height() - 1)).position());
  qmtest::tripleClick(viewport, at, true);
  const QPoint below(at.x(), viewport->height() + 30);
  QCursor::setPos(viewport->mapToGlobal(below));
  QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  // The pointer stays where it is; the view goes on to the end.
  QScrollBar* bar = area()->verticalScrollBar();
  QTRY_VERIFY_WITH_TIMEOUT(bar->value() == bar->maximum(), 20000);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, below);
  QCOMPARE(area()->anchorPosition(), lines[2].from);
  QCOMPARE(area()->caretPosition(), qsizetype(text.size()));
  QVERIFY(shownEnd < lines[100].from);
}

// A line opened too long to be kept whole, and then shortened to the length
// that is: its rows are the line's again at once, whatever shortened it, and
// Ctrl+Z brings back the text before the edit in one step (the pieces with
// it), Ctrl+Y the edit with the line whole.
void TestTextLines::shortenedLineIsWhole_data() {
  QTest::addColumn<int>("length"); // of the paragraph as opened
  QTest::addColumn<int>("from");   // the selection the actions start from,
  QTest::addColumn<int>("to");     // in the paragraph
  QTest::addColumn<QString>("actions");
  QTest::addColumn<int>("at"); // what they do to the paragraph
  QTest::addColumn<int>("removed");
  QTest::addColumn<QString>("inserted");
  const int over = int(qm::blocks::kLongLine) + 1;
  QTest::newRow("Backspace at its end")
      << over << over << over << u"Backspace"_s << over - 1 << 1 << QString();
  QTest::newRow("Delete over a selection")
      << 10400 << 5000 << 5400 << u"Delete"_s << 5000 << 400 << QString();
  QTest::newRow("cut by Ctrl+X") << 10400 << 100 << 600 << u"Ctrl+X"_s << 100 << 500 << QString();
  QTest::newRow("pasted over a selection")
      << 10400 << 2000 << 2600 << u"clip:短い; Ctrl+V"_s << 2000 << 600 << u"短い"_s;
  QTest::newRow("typed over a selection")
      << 10400 << 9000 << 10400 << u"type:x"_s << 9000 << 1400 << u"x"_s;
  QTest::newRow("Enter in its middle: two lines")
      << 15000 << 7000 << 7000 << u"Return"_s << 7000 << 0 << u"\n"_s;
}

void TestTextLines::shortenedLineIsWhole() {
  QFETCH(int, length);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, actions);
  QFETCH(int, at);
  QFETCH(int, removed);
  QFETCH(QString, inserted);
  QVERIFY(length > qm::blocks::kLongLine);
  const QString before = articleWith(paragraph(length, true));
  bringIn(before, Origin::Opened);
  const qsizetype start = linesOf(before)[kParagraphLine].from;
  QString after = before;
  after.replace(start + at, removed, inserted);
  for (bool wrap : {true, false}) {
    if (area()->wordWrap() != wrap)
      m_window->key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    area()->selectRange(start + from, start + to);
    qmtest::runActions(&m_window->window, *m_script, actions);
    QTRY_COMPARE(rowsNotFollowingLines(after), QString());
    m_window->key(Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(area()->model()->text(), before);
    m_window->key(Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(rowsNotFollowingLines(after), QString());
    m_window->key(Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(area()->model()->text(), before);
  }
}

QTEST_MAIN(TestTextLines)
#include "tst_textlines.moc"
