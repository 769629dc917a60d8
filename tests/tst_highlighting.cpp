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
#include <QSignalSpy>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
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

// The format each character of [from, to) is shown in: every range of its
// block over it merged in order, as the layout merges them.
std::vector<QTextCharFormat> shownFormats(TextArea& area, qsizetype from, qsizetype to) {
  std::vector<QTextCharFormat> formats(size_t(to - from));
  qm::Document* model = area.model();
  for (QTextBlock block = area.document()->findBlock(model->storagePosition(from, qm::Document::Side::After));
       block.isValid() && model->textPosition(block.position()) < to; block = block.next()) {
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      for (int k = range.start; k < range.start + range.length; ++k) {
        const qsizetype at = model->textPosition(block.position() + k);
        if (at >= from && at < to)
          formats[size_t(at - from)].merge(range.format);
      }
    }
  }
  return formats;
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
  const auto got = shownFormats(edited.area, start, end);
  const auto want = shownFormats(fresh.area, start, end);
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
    const auto formats = shownFormats(styled.area, 0, 2);
    return formats[0].underlineStyle() == QTextCharFormat::WaveUnderline &&
           formats[1].underlineStyle() == QTextCharFormat::WaveUnderline;
  };
  QTRY_VERIFY(underlined());
  QVERIFY(shownFormats(styled.area, 2, 3)[0].underlineStyle() != QTextCharFormat::WaveUnderline);

  QTest::keyClick(&styled.area, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&styled.area, u"}}"_s);
  QTest::keyClick(&styled.area, Qt::Key_Home, Qt::ControlModifier);
  QTRY_VERIFY(!underlined());
}

// The kinds a face tells apart: bold and italic text, comments in italic,
// headings bold, and a mark without a partner underlined with a wave.
void TestHighlighting::facesOfTheKinds() {
  const qm::MarkupStyles styles{QPalette()};
  using qm::markup::Style;
  QCOMPARE(styles.format(Style::Bold).fontWeight(), int(QFont::Bold));
  QVERIFY(styles.format(Style::Italic).fontItalic());
  QVERIFY(styles.format(Style::Comment).fontItalic());
  for (int level = 1; level <= 6; ++level)
    QCOMPARE(styles.format(Style::Heading, level).fontWeight(), int(QFont::Bold));
  QCOMPARE(styles.format(Style::Unbalanced).underlineStyle(), QTextCharFormat::WaveUnderline);
  QVERIFY(!styles.format(Style::Unbalanced).hasProperty(QTextFormat::ForegroundBrush));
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
      const QTextCharFormat& format = styles.format(qm::markup::Style(k), level);
      if (!format.hasProperty(QTextFormat::ForegroundBrush))
        continue;
      const qreal a = luminance(format.foreground().color()) + 0.05;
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
  QTextLayout* layout = styled.area.document()->firstBlock().layout();
  QCOMPARE(layout->preeditAreaText(), u"きょう"_s);
  bool underlined = false;
  int secondLink = -1;
  for (const QTextLayout::FormatRange& range : layout->formats()) {
    if (range.start == 7 && range.length == 3 &&
        range.format.underlineStyle() == QTextCharFormat::DashUnderline)
      underlined = true;
    if (range.length == 2 && range.start > 7 && secondLink < 0)
      secondLink = range.start;
  }
  QVERIFY(underlined);
  // "[[大阪" starts at 7 in the text, at 10 with the composing text before.
  QCOMPARE(secondLink, 10);
}

QTEST_MAIN(TestHighlighting)
#include "tst_highlighting.moc"
