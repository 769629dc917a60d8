// The markup's styles in a text area: what is shown after any run of edits
// looks as the same text styled from scratch; a mark without a partner far
// from its line gets its warning; every style stays readable on light and
// dark backgrounds; the styles never reach the text.

#include "document/document.h"
#include "platform/markuphighlighter.h"
#include "platform/markupstyles.h"
#include "platform/textarea.h"
#include "support/windowdriver.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using Qt::StringLiterals::operator""_s;
using qm::TextArea;

namespace {

// A shown text area with its markup styled, as the program's main area.
struct StyledArea {
  TextArea area;
  qm::MarkupHighlighter* highlighter = new qm::MarkupHighlighter(&area);

  StyledArea() {
    area.resize(520, 360);
    area.show();
  }
  // Styles what is shown, as the next paint would.
  void paint() {
    area.viewport()->repaint();
    highlighter->styleShown();
  }
};

// The text positions shown in `area`, as [from, to).
std::pair<qsizetype, qsizetype> shownRange(TextArea& area) {
  QTextBlock block = area.firstVisibleBlock();
  const qsizetype from = area.model()->textPosition(block.position());
  qreal top = area.blockBoundingGeometry(block).translated(area.contentOffset()).top();
  QTextBlock last = block;
  while (block.isValid() && top <= area.viewport()->height()) {
    last = block;
    top += area.blockBoundingGeometry(block).height();
    block = block.next();
  }
  return {from, area.model()->textPosition(last.position() + last.length() - 1)};
}

// How a character is shown: the format its layout gives it (every range of
// its block over it merged in order, as the layout merges them) and its ink.
struct Look {
  QTextCharFormat format;
  qm::Ink ink;
  bool operator==(const Look& other) const { return format == other.format && ink == other.ink; }
  bool operator!=(const Look& other) const { return !(*this == other); }
};

std::vector<Look> shownLooks(TextArea& area, qsizetype from, qsizetype to) {
  std::vector<Look> looks(size_t(to - from));
  qm::Document* model = area.model();
  const auto each = [&](const QTextBlock& block, int start, int length, const auto& apply) {
    for (int k = start; k < start + length; ++k) {
      const qsizetype at = model->textPosition(block.position() + k);
      if (at >= from && at < to)
        apply(looks[size_t(at - from)]);
    }
  };
  for (QTextBlock block = area.document()->findBlock(model->storagePosition(from, qm::Document::Side::After));
       block.isValid() && model->textPosition(block.position()) < to; block = block.next()) {
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
      each(block, range.start, range.length, [&](Look& look) { look.format.merge(range.format); });
    if (const qm::InkRuns* ink = area.blockInk()->inkOf(block)) {
      for (const qm::InkRun& run : *ink)
        each(block, run.from, run.length, [&](Look& look) { look.ink = run.ink; });
    }
  }
  return looks;
}

// Whether the shown part of `edited` looks as the same text, loaded afresh
// into another area and scrolled to the same place, does there.
void compareWithFresh(StyledArea& edited, const QString& context) {
  edited.paint();
  StyledArea fresh;
  fresh.area.setLineWrapMode(edited.area.lineWrapMode());
  fresh.area.model()->loadText(edited.area.model()->text());
  const auto [from, to] = shownRange(edited.area);
  fresh.area.selectRange(from, from);
  fresh.paint();
  const auto [freshFrom, freshTo] = shownRange(fresh.area);
  const qsizetype start = std::max(from, freshFrom);
  const qsizetype end = std::min(to, freshTo);
  if (start >= end)
    return;
  const auto got = shownLooks(edited.area, start, end);
  const auto want = shownLooks(fresh.area, start, end);
  for (size_t k = 0; k < got.size(); ++k) {
    if (got[k] != want[k]) {
      const QString text = edited.area.model()->text();
      QFAIL(qPrintable(u"%1: character %2 (%3) in \"%4\" styled otherwise than from scratch"_s
                           .arg(context)
                           .arg(start + qsizetype(k))
                           .arg(text.mid(start + qsizetype(k), 1))
                           .arg(text.mid(std::max<qsizetype>(0, start + qsizetype(k) - 20), 40))));
    }
  }
}

// A shot of what `area` shows.
QImage shot(TextArea& area) {
  return area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the characters [from, to) of the block's layout are shown in the
// viewport: the row they are on (they must share one), from the first's
// left edge to the last's right edge.
QRect shownRect(TextArea& area, const QTextBlock& block, int from, int to) {
  const QTextLayout* layout = block.layout();
  const QTextLine line = layout->lineForTextPosition(from);
  const QPointF origin = area.blockBoundingGeometry(block).translated(area.contentOffset()).topLeft() +
                         layout->position();
  return QRectF(origin.x() + line.cursorToX(from), origin.y() + line.y(),
                line.cursorToX(to) - line.cursorToX(from), line.height())
      .toRect();
}

// How many pixels of `rect` in `image` are such that `is(pixel)`.
template <typename Is> int pixelsWhere(const QImage& image, const QRect& rect, Is is) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x)
      count += is(image.pixelColor(x, y)) ? 1 : 0;
  }
  return count;
}

// How many pixels of `rect` in `image` are near `colour`: the insides of
// the strokes of text inked in it.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour) {
  return pixelsWhere(image, rect, [&](const QColor& pixel) {
    return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
               std::abs(pixel.blue() - colour.blue()) <
           48;
  });
}

// How unlike two images of one size are: the sum of the differences of
// their pixels' channels.
qint64 distance(const QImage& one, const QImage& other) {
  Q_ASSERT(one.size() == other.size());
  qint64 sum = 0;
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      const QColor a = one.pixelColor(x, y);
      const QColor b = other.pixelColor(x, y);
      sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue());
    }
  }
  return sum;
}

// Ink that leaves every block as Qt paints it.
struct NoInk : qm::BlockInk {
  const qm::InkRuns* inkOf(const QTextBlock&) const override { return nullptr; }
};

// Wiki text of the kinds articles are made of, with constructs over lines.
QString article(int sections) {
  QString text;
  for (int k = 0; k < sections; ++k) {
    text += u"== 節 %1 ==\n{{Infobox\n|名前 = [[東京|都]]\n|人口 = 1400万<ref>出典</ref>\n}}\n"
            u"'''東京'''は[[日本]]の''首都''。<!-- 注\n釈 -->[https://a.jp 例]\n"
            u"{|\n|-\n! 見出し !! 二\n| a || b\n|}\n* 項目 ~~~~ &amp;\n"_s.arg(k);
  }
  return text;
}

} // namespace

class TestHighlighting : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void editsStyleAsFromScratch_data();
  void editsStyleAsFromScratch();
  void openingWithoutPartnerFarAbove();
  void facesOfTheKinds();
  void stylesReadable_data();
  void stylesReadable();
  void textUntouched();
  void keyRepaintsItsBlock();
  void composingKeepsItsUnderline();
  void inkPaintsAsQt_data();
  void inkPaintsAsQt();
  void inkShowsTheMarkup_data();
  void inkShowsTheMarkup();
  void pageStyledInOnePaint();
  void selectionWithoutFocus();
};

void TestHighlighting::editsStyleAsFromScratch_data() {
  QTest::addColumn<bool>("wrap");
  QTest::addColumn<quint32>("seed");
  QTest::newRow("word wrap on") << true << 932u;
  QTest::newRow("word wrap off") << false << 2028u;
}

// Keys a writer uses, at random: typing marks and text, deleting, pasting,
// undoing, moving about; after each, the shown styles against a fresh area.
void TestHighlighting::editsStyleAsFromScratch() {
  QFETCH(bool, wrap);
  QFETCH(quint32, seed);
  StyledArea edited;
  edited.area.setWordWrap(wrap);
  edited.area.model()->loadText(article(6));
  edited.area.setFocus();
  QRandomGenerator random(seed);
  const QStringList pieces = {u"{{"_s, u"}}"_s, u"[["_s, u"]]"_s, u"<!--"_s, u"-->"_s,
                              u"<nowiki>"_s, u"</nowiki>"_s, u"'''"_s, u"''"_s, u"|"_s,
                              u"="_s, u"== "_s, u"{|"_s, u"|}"_s, u"<ref>"_s, u"</ref>"_s,
                              u"東京"_s, u"a"_s, u"\n"_s};
  const int steps = 160;
  for (int step = 0; step < steps; ++step) {
    QString did;
    switch (random.bounded(9)) {
    case 0:
    case 1:
    case 2: {
      const QString piece = pieces[random.bounded(int(pieces.size()))];
      did = u"typed "_s + piece;
      if (piece == u"\n")
        QTest::keyClick(&edited.area, Qt::Key_Return);
      else
        qmtest::typeText(&edited.area, piece);
      break;
    }
    case 3:
      did = u"backspace"_s;
      QTest::keyClick(&edited.area, Qt::Key_Backspace);
      break;
    case 4:
      did = u"pasted"_s;
      QApplication::clipboard()->setText(pieces[random.bounded(int(pieces.size()))] +
                                         u"\n{{a|b=c}}"_s);
      QTest::keyClick(&edited.area, Qt::Key_V, Qt::ControlModifier);
      break;
    case 5:
      did = u"undo"_s;
      QTest::keyClick(&edited.area, Qt::Key_Z, Qt::ControlModifier);
      break;
    case 6:
      did = u"page down"_s;
      QTest::keyClick(&edited.area, random.bounded(2) ? Qt::Key_PageDown : Qt::Key_PageUp);
      break;
    case 7:
      did = u"line moved"_s;
      for (int k = random.bounded(8); k > 0; --k)
        QTest::keyClick(&edited.area, random.bounded(2) ? Qt::Key_Down : Qt::Key_Up);
      QTest::keyClick(&edited.area, random.bounded(2) ? Qt::Key_End : Qt::Key_Home);
      break;
    default:
      did = u"selected and deleted"_s;
      for (int k = random.bounded(30); k > 0; --k)
        QTest::keyClick(&edited.area, Qt::Key_Right, Qt::ShiftModifier);
      QTest::keyClick(&edited.area, Qt::Key_Delete);
      break;
    }
    compareWithFresh(edited, u"step %1, %2"_s.arg(step).arg(did));
    if (QTest::currentTestFailed())
      return;
  }
}

// A template opened at the top of a long text and never closed: its mark
// gets the warning once the look ahead has been through everything after
// it, and loses it when the closing marks are typed at the end.
void TestHighlighting::openingWithoutPartnerFarAbove() {
  StyledArea styled;
  styled.area.model()->loadText(u"{{Infobox\n"_s + article(400));
  styled.area.setFocus();
  const auto underlined = [&] {
    styled.paint();
    const auto looks = shownLooks(styled.area, 0, 2);
    return looks[0].ink.wave.isValid() && looks[1].ink.wave.isValid();
  };
  QTRY_VERIFY(underlined());
  QVERIFY(!shownLooks(styled.area, 2, 3)[0].ink.wave.isValid());
  // The wave is ink: the layout, with no format of its own, is the plain
  // text's.
  QVERIFY(styled.area.document()->firstBlock().layout()->formats().isEmpty());

  QTest::keyClick(&styled.area, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&styled.area, u"}}"_s);
  QTest::keyClick(&styled.area, Qt::Key_Home, Qt::ControlModifier);
  QTRY_VERIFY(!underlined());
}

// The kinds a face tells apart: bold and italic text, comments in italic,
// headings bold on a band stronger for the higher levels, and a mark
// without a partner underlined with a wave and otherwise as it was.
void TestHighlighting::facesOfTheKinds() {
  const qm::MarkupStyles styles{QPalette()};
  using qm::markup::Style;
  QVERIFY(styles.ink(Style::Bold).bold);
  QVERIFY(styles.ink(Style::Italic).italic);
  QVERIFY(styles.ink(Style::Comment).italic);
  for (int level = 1; level <= 6; ++level) {
    QVERIFY(styles.ink(Style::Heading, level).bold);
    if (level < 6)
      QVERIFY(styles.ink(Style::Heading, level).background.alpha() >
              styles.ink(Style::Heading, level + 1).background.alpha());
  }
  qm::Ink wave;
  wave.wave = styles.ink(Style::Unbalanced).wave;
  QVERIFY(wave.wave.isValid());
  QCOMPARE(styles.ink(Style::Unbalanced), wave);
}

void TestHighlighting::stylesReadable_data() {
  QTest::addColumn<QColor>("base");
  QTest::newRow("light background") << QColor(Qt::white);
  QTest::newRow("dark background") << QColor(0x23, 0x26, 0x2e);
}

// Every style's colour stands out from the background as large text must
// (a contrast of 3:1 at least, by the WCAG's measure).
void TestHighlighting::stylesReadable() {
  QFETCH(QColor, base);
  const auto luminance = [](const QColor& color) {
    const auto channel = [](qreal c) {
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
  };
  QPalette palette;
  palette.setColor(QPalette::Base, base);
  const qm::MarkupStyles styles(palette);
  for (int k = 0; k < qm::markup::kStyles; ++k) {
    for (int level = 0; level <= 6; ++level) {
      const qm::Ink& ink = styles.ink(qm::markup::Style(k), level);
      if (!ink.colour.isValid())
        continue;
      const qreal a = luminance(ink.colour) + 0.05;
      const qreal b = luminance(base) + 0.05;
      const qreal contrast = std::max(a, b) / std::min(a, b);
      QVERIFY2(contrast >= 3.0,
               qPrintable(u"style %1 level %2: contrast %3"_s.arg(k).arg(level).arg(contrast)));
    }
  }
}

// Styles live on screen: the text, a copy and the modified flag stay as
// they were.
void TestHighlighting::textUntouched() {
  StyledArea styled;
  const QString text = article(2);
  styled.area.model()->loadText(text);
  styled.paint();
  QVERIFY(!styled.area.model()->isModified());
  QCOMPARE(styled.area.model()->text(), text);
  styled.area.setFocus();
  QTest::keyClick(&styled.area, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&styled.area, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), text);
  QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
}

// A key typed into styled text lays out and repaints the block it is in,
// as in plain text: restyling that block must not reach into the next one
// and repaint all that is shown.
void TestHighlighting::keyRepaintsItsBlock() {
  StyledArea styled;
  styled.area.model()->loadText(article(20));
  styled.paint();
  styled.area.setFocus();
  styled.area.selectRange(40, 40);
  styled.paint();
  QAbstractTextDocumentLayout* layout = styled.area.document()->documentLayout();
  QSignalSpy everything(layout, &QAbstractTextDocumentLayout::update);
  QSignalSpy block(layout, &QAbstractTextDocumentLayout::updateBlock);
  QTest::keyClicks(&styled.area, u"{{"_s);
  // A block each key (and those below, should a paint restyle them).
  QVERIFY(block.count() >= 2);
  QCOMPARE(everything.count(), 0);
}

// An input method composing in a styled line: its composing text keeps the
// input method's underline when the line is styled again, and the styles
// after it move on with the text.
void TestHighlighting::composingKeepsItsUnderline() {
  StyledArea styled;
  styled.area.model()->loadText(u"[[東京]]と[[大阪]]"_s);
  styled.paint();
  styled.area.setFocus();
  styled.area.selectRange(7, 7);
  QTextCharFormat composing;
  composing.setFontUnderline(true);
  composing.setUnderlineStyle(QTextCharFormat::DashUnderline);
  QInputMethodEvent preedit(u"きょう"_s, {{QInputMethodEvent::TextFormat, 0, 3, composing}});
  QApplication::sendEvent(&styled.area, &preedit);
  // Styled again from scratch, as a change of the palette has it.
  styled.area.setPalette(QPalette(Qt::black, Qt::white));
  styled.paint();
  const QTextBlock block = styled.area.document()->firstBlock();
  QTextLayout* layout = block.layout();
  QCOMPARE(layout->preeditAreaText(), u"きょう"_s);
  bool underlined = false;
  for (const QTextLayout::FormatRange& range : layout->formats()) {
    if (range.start == 7 && range.length == 3 &&
        range.format.underlineStyle() == QTextCharFormat::DashUnderline)
      underlined = true;
  }
  QVERIFY(underlined);
  // "大阪" is at 9 in the text, at 12 in the layout with the composing text
  // before it: its ink goes there, and the composing text has none.
  const QColor target =
      qm::MarkupStyles(styled.area.palette()).ink(qm::markup::Style::LinkTarget).colour;
  const QImage image = shot(styled.area);
  QVERIFY(pixelsNear(image, shownRect(styled.area, block, 12, 14), target) > 0);
  QCOMPARE(pixelsNear(image, shownRect(styled.area, block, 7, 10), target), 0);
  QVERIFY(pixelsNear(image, shownRect(styled.area, block, 7, 10), Qt::black) > 0);
}

void TestHighlighting::inkPaintsAsQt_data() {
  QTest::addColumn<int>("selectFrom");
  QTest::addColumn<int>("selectTo");
  QTest::addColumn<QString>("composing");
  // Pixels that may differ: Qt cuts a glyph that reaches over a selection's
  // edge at the edge, the ink draws it whole.
  QTest::addColumn<int>("edgePixels");
  // Without word wrap, scrolled sideways by this much.
  QTest::addColumn<int>("scrolled");
  QTest::newRow("plain text") << 0 << 0 << QString() << 0 << -1;
  QTest::newRow("a selection over lines") << 20 << 75 << QString() << 8 << -1;
  QTest::newRow("composing text") << 0 << 0 << u"きょうは"_s << 0 << -1;
  QTest::newRow("long lines scrolled sideways") << 60 << 60 << QString() << 0 << 150;
}

// Text without ink is painted by the area pixel for pixel as Qt paints it:
// where the ink's glyphs go, the selection, the composing text and its
// underline, the caret.
void TestHighlighting::inkPaintsAsQt() {
  QFETCH(int, selectFrom);
  QFETCH(int, selectTo);
  QFETCH(QString, composing);
  QFETCH(int, edgePixels);
  QFETCH(int, scrolled);
  const QString text = u"東京は日本の首都で、人口は1400万人。Tokyo is the capital of Japan.\n"
                       u"二行目 with a long line that wraps at the right edge of the area, "
                       u"and more text after it: 大阪、名古屋、福岡。"_s;
  QWidget window;
  TextArea plain(&window);
  TextArea inked(&window);
  QObject owner;
  NoInk none;
  inked.setBlockInk(&none, &owner);
  for (TextArea* area : {&plain, &inked}) {
    area->resize(300, 200);
    area->model()->loadText(text);
    if (scrolled >= 0)
      area->setWordWrap(false);
    area->selectRange(selectFrom, selectTo);
    if (!composing.isEmpty()) {
      QTextCharFormat underline;
      underline.setFontUnderline(true);
      QInputMethodEvent preedit(composing, {{QInputMethodEvent::TextFormat, 0, 2, underline}});
      QApplication::sendEvent(area, &preedit);
    }
  }
  inked.move(0, 200);
  // The caret too, steady.
  QApplication::setCursorFlashTime(0);
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  const auto focused = [&](TextArea& area) {
    area.setFocus();
    if (scrolled >= 0)
      area.horizontalScrollBar()->setValue(scrolled);
    return shot(area);
  };
  const QImage got = focused(inked);
  const QImage want = focused(plain);
  QCOMPARE(got.size(), want.size());
  int differing = 0;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x)
      differing += got.pixel(x, y) != want.pixel(x, y);
  }
  QVERIFY2(differing <= edgePixels, qPrintable(u"%1 pixels differ"_s.arg(differing)));
}

void TestHighlighting::inkShowsTheMarkup_data() {
  QTest::addColumn<QString>("before");
  QTest::newRow("a row of characters of one glyph each") << QString();
  QTest::newRow("a row with an accent and a tab") << u"Cafe\u0301\t"_s;
}

// The ink shows the markup: a link's target in its colour and nothing else
// in it, bold text thicker than the same text plain, italic text otherwise
// drawn, a wave under a mark without a partner; in rows whose glyphs are counted as their characters, and in rows
// where some character is not one glyph.
void TestHighlighting::inkShowsTheMarkup() {
  QFETCH(QString, before);
  StyledArea styled;
  styled.area.model()->loadText(before + u"[[東京]]と'''大阪'''大阪''大阪''{{"_s);
  styled.paint();
  const QTextBlock block = styled.area.document()->firstBlock();
  const QImage image = shot(styled.area);
  const QColor target =
      qm::MarkupStyles(styled.area.palette()).ink(qm::markup::Style::LinkTarget).colour;
  const QColor text = styled.area.palette().color(QPalette::Text);
  const int at = int(before.size());
  // Each character of the target in its colour, the brackets either side
  // and what follows not.
  for (int k : {2, 3})
    QVERIFY(pixelsNear(image, shownRect(styled.area, block, at + k, at + k + 1), target) > 0);
  for (int k : {1, 4, 6})
    QCOMPARE(pixelsNear(image, shownRect(styled.area, block, at + k, at + k + 1), target), 0);
  const QRect bold = shownRect(styled.area, block, at + 10, at + 12);
  const QRect plain = shownRect(styled.area, block, at + 15, at + 17);
  const QRect italic = shownRect(styled.area, block, at + 19, at + 21);
  QVERIFY(pixelsNear(image, bold, text) > pixelsNear(image, plain, text));
  QCOMPARE(italic.size(), plain.size());
  QVERIFY(image.copy(italic) != image.copy(plain));

  // Bold shows its own characters: it looks more like them written in the
  // bold font than like its neighbours written so.
  const QTextLine row = block.layout()->lineForTextPosition(at + 10);
  const auto writtenBold = [&](const QString& characters) {
    QImage written(image.size(), image.format());
    written.fill(styled.area.palette().color(QPalette::Base));
    QPainter painter(&written);
    QFont font = styled.area.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(QPointF(bold.left(), bold.top() + row.ascent()), characters);
    return written.copy(bold);
  };
  const QImage shown = image.copy(bold);
  QVERIFY(distance(shown, writtenBold(u"大阪"_s)) < distance(shown, writtenBold(u"'大"_s)));
  QVERIFY(distance(shown, writtenBold(u"大阪"_s)) < distance(shown, writtenBold(u"阪'"_s)));

  // A wave under the template's opening without a partner, none under the
  // link's: pixels of the wave's hue, however thinly it is drawn.
  const QColor wave =
      qm::MarkupStyles(styled.area.palette()).ink(qm::markup::Style::Unbalanced).wave;
  const auto waveHued = [&](const QRect& rect) {
    return pixelsWhere(image, rect, [&](const QColor& pixel) {
      const int apart = std::abs(pixel.hslHue() - wave.hslHue());
      return pixel.hslSaturation() > 96 && std::min(apart, 360 - apart) < 20;
    });
  };
  QVERIFY(waveHued(shownRect(styled.area, block, at + 23, at + 25)) > 0);
  QCOMPARE(waveHued(shownRect(styled.area, block, at, at + 2)), 0);
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

// A page never shown before is styled as it is painted, in that paint:
// styling it asks for no paint more than the same text without styles.
void TestHighlighting::pageStyledInOnePaint() {
  StyledArea styled;
  TextArea plain;
  plain.resize(styled.area.size());
  plain.show();
  const auto settle = [] {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  };
  const auto paintsOfPageDown = [&](TextArea& area) {
    area.model()->loadText(article(40));
    area.activateWindow();
    area.setFocus();
    settle();
    PaintCounter counter;
    area.viewport()->installEventFilter(&counter);
    QTest::keyClick(&area, Qt::Key_PageDown);
    settle();
    return counter.paints;
  };
  const int plainPaints = paintsOfPageDown(plain);
  QVERIFY(plainPaints > 0);
  QCOMPARE(paintsOfPageDown(styled.area), plainPaints);
}

// A selection in an area without the focus is not shown, and the ink shows
// through; once it is always shown, it is painted in the selection's colours.
void TestHighlighting::selectionWithoutFocus() {
  StyledArea styled;
  styled.area.model()->loadText(u"[[東京]]と[[大阪]]"_s);
  styled.area.selectRange(0, 6);
  styled.area.clearFocus();
  QVERIFY(!styled.area.hasFocus());
  const QColor target =
      qm::MarkupStyles(styled.area.palette()).ink(qm::markup::Style::LinkTarget).colour;
  const auto targetPixels = [&] {
    styled.paint();
    const QTextBlock block = styled.area.document()->firstBlock();
    return pixelsNear(shot(styled.area), shownRect(styled.area, block, 2, 4), target);
  };
  QVERIFY(targetPixels() > 0);
  styled.area.setSelectionAlwaysShown(true);
  QCOMPARE(targetPixels(), 0);
}

QTEST_MAIN(TestHighlighting)
#include "tst_highlighting.moc"
