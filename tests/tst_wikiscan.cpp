// Reading wiki markup: what each stretch of a text is, across lines and in
// pieces, which marks lack a partner, and the article's headings.

#include "markup/wikiscan.h"

#include <QtTest>

using namespace qm::markup;
using Qt::StringLiterals::operator""_s;

namespace {

// Indexed by int(span.style), so the names must stand in the order of the Style enumeration. The
// expected strings of styles_data are written with these names: renaming one here means renaming
// it there.
const char* const kStyleNames[] = {
    "Heading", "LinkBracket", "LinkTarget", "LinkLabel", "FileTarget", "CategoryTarget",
    "ExternalUrl", "ExternalLabel", "TemplateBracket", "TemplateName", "TemplatePipe",
    "ParameterName", "Parameter", "Bold", "Italic", "Emphasis", "Comment", "Verbatim", "Tag",
    "TableMark", "ListMark", "Signature", "MagicWord", "CharacterRef", "Redirect", "Unbalanced",
};
// Catches a style added without a name, which would make describe read past the table. It compares
// counts alone: two names in the wrong order still compile, and show up as failing rows of styles.
static_assert(std::size(kStyleNames) == kStyles);

// Each stretch as Style[its text], in the order of the text (stretches that
// start together in the order found); a heading with its level; an opening
// whose partner may lie beyond the text as Open[its text].
QString describe(QStringView text, const std::vector<Span>& spans, const Scan& scan) {
  // The copy is sorted by start alone, and the sort has to be stable: for '''''x''''' both Italic
  // and Bold cover the x at 5, and the expected string relies on their coming out in the order the
  // scan found them.
  std::vector<Span> sorted = spans;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Span& a, const Span& b) { return a.from < b.from; });
  QStringList parts;
  for (const Span& span : sorted) {
    // Empty stretches are left out, as in piecesReadAsWhole, so no test here depends on whether
    // the scan reports them.
    if (span.length == 0)
      continue;
    QString name = QString::fromLatin1(kStyleNames[int(span.style)]);
    // The level goes between the name and the bracket, so == 概要 == reads Heading2[== 概要 ==]. The
    // other styles show no level.
    if (span.style == Style::Heading)
      name += QString::number(span.level);
    parts << name + u'[' + text.mid(span.from, span.length).toString() + u']';
  }
  // Openings come after all the stretches, wherever they lie in the text. No row of styles_data
  // expects one, so a scan that leaves an opening there makes its row fail.
  for (const Opening& opening : scan.open)
    parts << QStringLiteral("Open[") + text.mid(opening.from, opening.length).toString() + u']';
  return parts.join(u' ');
}

// Reads the text in one go, from a fresh state and with the default bounds. The scan is kept as
// well as the spans, because the openings still waiting for a partner are in the scan.
QString describe(const QString& text) {
  std::vector<Span> spans;
  const Scan result = scan(text, State{}, Bounds{}, &spans);
  return describe(text, spans, result);
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once for each
// row. The class has no fields and no init or cleanup, so no row depends on another and they can
// be run singly or in a different order.
class TestWikiScan : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void styles_data();
  void styles();
  void piecesReadAsWhole_data();
  void piecesReadAsWhole();
  void lowestTellsWhereFramesClose();
  void headings_data();
  void headings();
  void unbalanced_data();
  void unbalanced();
  void longTextReadInPieces();
  void shownHeadingText_data();
  void shownHeadingText();
};

// In an expected string the outer brackets come from describe: LinkBracket[[[] is the name, a
// bracket, the stretch [[ and a closing bracket. Stretches may overlap, as a heading and the link
// inside it do, and then both are listed. A stretch that goes on over a line break is listed once
// for each line, so a comment over two lines gives Comment[a] Comment[b-->].
void TestWikiScan::styles_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  // clang-format off
  const struct { const char* name; const char16_t* text; const char16_t* expected; } rows[] = {
    {"plain text", u"東京は日本の首都。", u""},
    {"heading level 2", u"== 概要 ==", u"Heading2[== 概要 ==]"},
    {"heading level 6 with trailing space", u"====== a ====== ", u"Heading6[====== a ====== ]"},
    {"= not at line start", u"a == b ==", u""},
    {"link", u"[[東京]]", u"LinkBracket[[[] LinkTarget[東京] LinkBracket[]]]"},
    {"link with label", u"[[東京|都]]",
     u"LinkBracket[[[] LinkTarget[東京] LinkBracket[|] LinkLabel[都] LinkBracket[]]]"},
    {"file link", u"[[ファイル:A.jpg|thumb]]",
     u"LinkBracket[[[] FileTarget[ファイル:A.jpg] LinkBracket[|] LinkLabel[thumb] LinkBracket[]]]"},
    {"image link", u"[[画像:B.png]]", u"LinkBracket[[[] FileTarget[画像:B.png] LinkBracket[]]]"},
    {"category link", u"[[Category:日本]]",
     u"LinkBracket[[[] CategoryTarget[Category:日本] LinkBracket[]]]"},
    {"japanese category link", u"[[カテゴリ:東京]]",
     u"LinkBracket[[[] CategoryTarget[カテゴリ:東京] LinkBracket[]]]"},
    {"namespaces in lower case", u"[[file:A.jpg]][[image:B.png]][[category:C]]",
     u"LinkBracket[[[] FileTarget[file:A.jpg] LinkBracket[]]] LinkBracket[[[] FileTarget[image:B.png] "
     u"LinkBracket[]]] LinkBracket[[[] CategoryTarget[category:C] LinkBracket[]]]"},
    {"an article whose name starts as a namespace does", u"[[Fileserver]][[画家]]",
     u"LinkBracket[[[] LinkTarget[Fileserver] LinkBracket[]]] LinkBracket[[[] LinkTarget[画家] "
     u"LinkBracket[]]]"},
    {"external link", u"[https://example.org 例]",
     u"LinkBracket[[] ExternalUrl[https://example.org] ExternalLabel[ 例] LinkBracket[]]"},
    {"bracket without scheme", u"[注 1]", u""},
    {"bare url", u"see https://a.jp/x?y=1 here", u"ExternalUrl[https://a.jp/x?y=1]"},
    {"bare url ends at ideographic space", u"http://a.jp\u3000次", u"ExternalUrl[http://a.jp]"},
    {"bare url ends at two quotes", u"http://a.jp/b'c''i''",
     u"ExternalUrl[http://a.jp/b'c] Emphasis[''] Italic[i] Emphasis['']"},
    {"bare url as a template's parameter name ends at its =", u"{{a|http://b?c=d}}",
     u"TemplateBracket[{{] TemplateName[a] TemplatePipe[|] ParameterName[http://b?c] "
     u"ExternalUrl[http://b?c] TemplatePipe[=] TemplateBracket[}}]"},
    {"template", u"{{Infobox|name=東京|1}}",
     u"TemplateBracket[{{] TemplateName[Infobox] TemplatePipe[|] ParameterName[name] "
     u"TemplatePipe[=] TemplatePipe[|] TemplateBracket[}}]"},
    {"template parameter", u"{{{1|既定}}}",
     u"Parameter[{{{1] Parameter[{{{] TemplatePipe[|] Parameter[}}}]"},
    {"nested template in link label", u"[[東京|{{lang|ja|都}}]]",
     u"LinkBracket[[[] LinkTarget[東京] LinkBracket[|] LinkLabel[{{lang|ja|都}}] "
     u"TemplateBracket[{{] TemplateName[lang] TemplatePipe[|] TemplatePipe[|] "
     u"TemplateBracket[}}] LinkBracket[]]]"},
    {"link in template parameter", u"{{a|b=[[c]]}}",
     u"TemplateBracket[{{] TemplateName[a] TemplatePipe[|] ParameterName[b] TemplatePipe[=] "
     u"LinkBracket[[[] LinkTarget[c] LinkBracket[]]] TemplateBracket[}}]"},
    {"comment in template", u"{{a|<!-- x -->b}}",
     u"TemplateBracket[{{] TemplateName[a] TemplatePipe[|] Comment[<!--] Comment[ x -->] "
     u"TemplateBracket[}}]"},
    {"bold", u"a'''b'''c", u"Emphasis['''] Bold[b] Emphasis[''']"},
    {"italic", u"''i''", u"Emphasis[''] Italic[i] Emphasis['']"},
    {"bold italic", u"'''''x'''''",
     u"Emphasis['''''] Italic[x] Bold[x] Emphasis[''''']"},
    {"four quotes: a quote and bold", u"''''x'''", u"Emphasis['''] Bold[x] Emphasis[''']"},
    {"lone quote", u"it's", u""},
    {"bold ends with the line", u"'''a\nb", u"Emphasis['''] Bold[a]"},
    {"comment", u"a<!-- b -->c", u"Comment[<!--] Comment[ b -->]"},
    {"comment across lines", u"<!--a\nb-->c",
     u"Comment[<!--] Comment[a] Comment[b-->]"},
    {"nowiki body read as it stands", u"<nowiki>[[a]] {{b</nowiki>",
     u"Tag[<nowiki>] Verbatim[[[a]] {{b] Tag[</nowiki>]"},
    {"pre across lines", u"<pre>\n''x''\n</pre>",
     u"Tag[<pre>] Verbatim[''x''] Tag[</pre>]"},
    {"math", u"<math>a_{1}</math>", u"Tag[<math>] Verbatim[a_{1}] Tag[</math>]"},
    {"syntaxhighlight", u"<syntaxhighlight lang=\"cpp\">{{</syntaxhighlight>",
     u"Tag[<syntaxhighlight lang=\"cpp\">] Verbatim[{{] Tag[</syntaxhighlight>]"},
    {"self-closed nowiki", u"a<nowiki/>[[b]]",
     u"Tag[<nowiki/>] LinkBracket[[[] LinkTarget[b] LinkBracket[]]]"},
    {"ref", u"文<ref>出典</ref>", u"Tag[<ref>] Tag[</ref>]"},
    {"named ref self-closed", u"<ref name=\"a\" />", u"Tag[<ref name=\"a\" />]"},
    {"references", u"<references />", u"Tag[<references />]"},
    {"html tag", u"a<br />b<small>c</small>", u"Tag[<br />] Tag[<small>] Tag[</small>]"},
    {"less-than not a tag", u"a < b > c", u""},
    {"table", u"{| class=\"wikitable\"\n|-\n! 見出し !! 二\n| a || b\n|}",
     u"TableMark[{|] TableMark[|-] TableMark[!] TableMark[!!] TableMark[|] TableMark[||] "
     u"TableMark[|}]"},
    {"indented table", u":{|\n|}", u"ListMark[:] TableMark[{|] TableMark[|}]"},
    {"list marks", u"* a\n#: b\n; c", u"ListMark[*] ListMark[#:] ListMark[;]"},
    {"signature", u"--~~~~ ~~~ ~~~~~ ~~", u"Signature[~~~~] Signature[~~~] Signature[~~~~~]"},
    {"magic words", u"__TOC__ __NOTOC__ __目次__ __FOO__",
     u"MagicWord[__TOC__] MagicWord[__NOTOC__] MagicWord[__目次__]"},
    {"character references", u"&#8211; &amp; &#x2014; & x; &#;",
     u"CharacterRef[&#8211;] CharacterRef[&amp;] CharacterRef[&#x2014;]"},
    {"redirect", u"#REDIRECT [[東京]]",
     u"Redirect[#REDIRECT] LinkBracket[[[] LinkTarget[東京] LinkBracket[]]]"},
    {"japanese redirect", u"#転送 [[東京]]",
     u"Redirect[#転送] LinkBracket[[[] LinkTarget[東京] LinkBracket[]]]"},
    {"hash list not redirect", u"#REDIRECTED", u"ListMark[#]"},
    {"link in heading", u"== [[東京|都]] ==",
     u"Heading2[== [[東京|都]] ==] LinkBracket[[[] LinkTarget[東京] LinkBracket[|] "
     u"LinkLabel[都] LinkBracket[]]]"},
    {"template across lines", u"{{Infobox\n|name = 東京\n|1\n}}",
     u"TemplateBracket[{{] TemplateName[Infobox] TemplatePipe[|] ParameterName[name ] "
     u"TemplatePipe[=] TemplatePipe[|] TemplateBracket[}}]"},
    {"link markup in nowiki", u"<nowiki>[[</nowiki>", u"Tag[<nowiki>] Verbatim[[[] Tag[</nowiki>]"},
    {"link markup in comment", u"<!--[[-->", u"Comment[<!--] Comment[[[-->]"},
  };
  // clang-format on
  for (const auto& row : rows)
    QTest::newRow(row.name) << QString::fromUtf16(row.text) << QString::fromUtf16(row.expected);
}

void TestWikiScan::styles() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  // Compares the styles, texts and order of the stretches, but not their positions, which describe
  // leaves out. In ''''x''' the expected ''' therefore doesn't say which three of the four quotes
  // were taken.
  QCOMPARE(describe(text), expected);
}

// A text cut into pieces and scanned piece by piece, each from the state
// the one before left, gives the stretches of the whole: that is how a
// text area styles one stored block at a time.
void TestWikiScan::piecesReadAsWhole_data() {
  // A row is cut at its line breaks and between neighbouring Japanese letters, so its letters
  // decide what it tests. In x'''太字の 文'''y the soft cuts fall at 5 and 6, inside the bold; the
  // table row, whose letters stand alone, is cut at its four line breaks only.
  QTest::addColumn<QString>("text");
  QTest::newRow("template and comment across lines")
      << QStringLiteral("{{a|b=東京\nc<!--日本\n[[x]]\n-->d}}\n");
  QTest::newRow("bold across a soft break") << QStringLiteral("x'''太字の 文'''y");
  QTest::newRow("table with cells") << QStringLiteral("{|\n|-\n| 一 || 二\n|}\n");
  QTest::newRow("nowiki across lines") << QStringLiteral("<nowiki>\n{{東京\n</nowiki>}}");
  QTest::newRow("link label across a soft break") << QStringLiteral("[[東京|日本の首都]]");
}

void TestWikiScan::piecesReadAsWhole() {
  QFETCH(QString, text);
  std::vector<Span> whole;
  // The reference for all the cuts: the uncut text, read once from a fresh state.
  scan(text, State{}, Bounds{}, &whole);
  // Every cut at a line break (the break goes with neither piece, as a
  // block's end) and, as a soft break, between two Japanese letters: a soft
  // break never falls inside a mark in lines a text area keeps whole.
  const auto plain = [](QChar c) { return c.unicode() > 0x7f && c.isLetter(); };
  // Starts at 1, so the first piece is never empty. The second one is when the text ends in a line
  // break and the cut is there, which checks that an empty last block adds nothing.
  for (qsizetype cut = 1; cut < text.size(); ++cut) {
    const bool atBreak = text[cut] == u'\n';
    if (!atBreak && !(plain(text[cut - 1]) && plain(text[cut])))
      continue;
    const QStringView first = QStringView(text).left(cut);
    const QStringView second = QStringView(text).mid(atBreak ? cut + 1 : cut);
    std::vector<Span> spans;
    // The bounds say whether a piece begins and ends at a line's edge: the first piece always
    // begins at one, and ends at one only if the cut is a line break. The second mirrors this.
    // Without it, text after a soft break would be read as a line's start, where list and table
    // marks count.
    const Scan head = scan(first, State{}, Bounds{true, atBreak}, &spans);
    std::vector<Span> tail;
    // Starting from head.end is what carries an open template, comment or bold over the cut. With
    // a fresh State the second piece would be read as a text of its own.
    scan(second, head.end, Bounds{atBreak, true}, &tail);
    // The spans of the second piece count from its own start and are moved to positions in the
    // whole text. With {|\n|- cut at 2, the break is skipped, the piece starts at 3, and a mark at
    // 0 in it becomes one at 3.
    const qsizetype offset = atBreak ? cut + 1 : cut;
    for (Span span : tail) {
      span.from += offset;
      spans.push_back(span);
    }
    // Stretches the cut split in two are joined again.
    std::vector<Span> joined;
    for (const Span& span : spans) {
      if (span.length == 0)
        continue;
      // Finds the stretch the cut may have split: one of the same style that ends exactly where
      // this one starts. The style must match, since stretches of different styles also touch, as
      // a bracket and its link target do.
      auto previous = std::find_if(joined.begin(), joined.end(), [&](const Span& other) {
        return other.style == span.style && other.from + other.length == span.from;
      });
      // Joined at soft breaks only, because the whole text is itself read with a stretch ending at
      // each line break. In x'''太字の 文'''y cut at 5, the Bold of length 1 at 4 and the one of
      // length 4 at 5 become one of length 5 at 4, as in the whole.
      if (!atBreak && span.from == cut && previous != joined.end())
        previous->length += span.length;
      else
        joined.push_back(span);
    }
    std::vector<Span> expected;
    std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
                 [](const Span& span) { return span.length > 0; });
    // Both lists are sorted by this key, so the order in which the stretches were found doesn't
    // matter here. The style is part of it to give stretches over the same characters a fixed
    // order. A heading's level is not compared.
    const auto key = [](const Span& span) {
      return std::tuple(span.from, span.length, int(span.style));
    };
    std::sort(joined.begin(), joined.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    std::sort(expected.begin(), expected.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    QStringList got;
    QStringList want;
    for (const Span& span : joined)
      got << QStringLiteral("%1+%2:%3").arg(span.from).arg(span.length).arg(int(span.style));
    for (const Span& span : expected)
      want << QStringLiteral("%1+%2:%3").arg(span.from).arg(span.length).arg(int(span.style));
    // The first cut that differs ends the row, so later cuts are not tried. The message gives the
    // cut, then the stretches of the pieces, then those of the whole, each as start+length:style
    // number.
    QVERIFY2(got == want, qPrintable(QStringLiteral("cut at %1: %2 / %3")
                                         .arg(cut)
                                         .arg(got.join(u' '), want.join(u' '))));
  }
}

// Here lowest is the smallest number of frames open at any moment of a scan. No spans are asked
// for, so the last argument is null: the counts and the end state are all that is looked at.
void TestWikiScan::lowestTellsWhereFramesClose() {
  // Two frames open before the text ({{ and <ref>); the text closes the
  // inner one and opens another: one of the two stayed open all through.
  const Scan before = scan(u"{{a|<ref>", State{}, Bounds{}, nullptr);
  QCOMPARE(before.end.frames.size(), 2);
  const Scan after = scan(u"x</ref>{{b", before.end, Bounds{}, nullptr);
  // Two frames go down to one at </ref> and up to two again at {{. The count at the end is the
  // same as at the start, so lowest alone tells that the upper frame is not the one that was there
  // before.
  QCOMPARE(after.lowest, 1);
  QCOMPARE(after.end.frames.size(), 2);
  const Scan nothing = scan(u"plain", before.end, Bounds{}, nullptr);
  QCOMPARE(nothing.lowest, 2);
  // A text without marks must leave the state equal to the one it started from, not just as deep.
  QVERIFY(nothing.end == before.end);
}

void TestWikiScan::headings_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected"); // level:text@line start, each
  // The positions add up from the lines with their breaks: 6 characters, then 8, 10, 12 and 14,
  // which puts the lines at 0, 6, 14, 24, 36 and 50.
  QTest::newRow("every level")
      << QStringLiteral("= a =\n== b ==\n=== c ===\n==== d ====\n===== e =====\n====== f ======")
      << "1:a@0 2:b@6 3:c@14 4:d@24 5:e@36 6:f@50";
  // Six of the seven signs on each side make the level; the seventh stays in the text, which is
  // why = g = is expected with its signs.
  QTest::newRow("seven signs count six") << QStringLiteral("======= g =======")
                                         << "6:= g =@0";
  // MediaWiki's /^(={1,6})(.+)\1\s*$/: the same count must close the line.
  QTest::newRow("unbalanced signs") << QStringLiteral("== a =") << "1:= a@0";
  // One sign opens, so one closes, and the other closing sign belongs to the text. The level is
  // the smaller of the two counts, as in the row above.
  QTest::newRow("closing longer") << QStringLiteral("= a ==") << "1:a =@0";
  QTest::newRow("not at line start") << QStringLiteral("x == a ==") << "";
  // There must be something between the signs: two signs alone are not a heading of level 1 with
  // an empty text.
  QTest::newRow("too short") << QStringLiteral("==\n=") << "";
  QTest::newRow("in a comment") << QStringLiteral("<!--\n== a ==\n-->\n== b ==") << "2:b@17";
  QTest::newRow("in nowiki and pre")
      << QStringLiteral("<nowiki>\n== a ==\n</nowiki><pre>\n== b ==\n</pre>") << "";
  // The outline gives the heading's text as markup, with link, template and ref untouched;
  // shownText is what turns such markup into what a reader sees.
  QTest::newRow("with link, template and ref")
      << QStringLiteral("== [[東京|都]]{{a}}<ref>x</ref> ==") << "2:[[東京|都]]{{a}}<ref>x</ref>@0";
  QTest::newRow("last line without break") << QStringLiteral("x\n== 最後 ==") << "2:最後@2";
  QTest::newRow("carriage return before the break") << QStringLiteral("== a ==\r\nx")
                                                    << "2:a@0";
  // U+2028 separates lines here as a line feed does. It takes one position, so after x at 0 and
  // the separator at 1 the heading's line starts at 2.
  QTest::newRow("line separator as break") << QStringLiteral("x\u2028== a ==\u2028y")
                                           << "2:a@2";
  QTest::newRow("comment after the closing signs")
      << QStringLiteral("== a == <!-- x -->") << "2:a@0";
}

void TestWikiScan::headings() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QStringList got;
  for (const Heading& heading : outline(text).headings)
    got << QStringLiteral("%1:%2@%3")
               .arg(heading.level)
               .arg(text.mid(heading.textFrom, heading.textTo - heading.textFrom))
               .arg(heading.lineFrom);
  QCOMPARE(got.join(u' '), expected);
}

void TestWikiScan::unbalanced_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected"); // mark@position, each
  QTest::newRow("balanced") << QStringLiteral("{{a|[[b]]}}<ref>c</ref><!--d-->\n{|\n|}") << "";
  // A link doesn't go on over a line break, so both halves are reported, each at its own place: [[
  // at 2 and ]] at 7. The template in the next row does go on, over an empty line and a heading,
  // and is reported once, where it opened.
  QTest::newRow("link without close") << QStringLiteral("a [[b\nc]]") << "[[@2 ]]@7";
  QTest::newRow("template without close") << QStringLiteral("{{a\n\n== b ==\n") << "{{@0";
  QTest::newRow("comment without close") << QStringLiteral("x<!-- y\nz") << "<!--@1";
  QTest::newRow("ref without close") << QStringLiteral("<ref>a") << "<ref>@0";
  // The {{ is not reported as well, since what follows <nowiki> is not read as markup.
  QTest::newRow("nowiki without close") << QStringLiteral("<nowiki>{{") << "<nowiki>@0";
  QTest::newRow("table without close") << QStringLiteral("{|\n| a") << "{|@0";
  QTest::newRow("closing link") << QStringLiteral("a]]") << "]]@1";
  QTest::newRow("closing template") << QStringLiteral("a}}") << "}}@1";
  QTest::newRow("closing ref") << QStringLiteral("a</ref>") << "</ref>@1";
  QTest::newRow("closing nowiki") << QStringLiteral("</nowiki>") << "</nowiki>@0";
  QTest::newRow("closing table") << QStringLiteral("|}") << "|}@0";
  // The }} closes the template although the link inside is still open, so the link is the one mark
  // without a partner. Were the }} held back by the link, {{ and }} would be listed too.
  QTest::newRow("link left open inside a template")
      << QStringLiteral("{{a|[[b}}") << "[[@4";
  QTest::newRow("comment end without start") << QStringLiteral("a -->") << "";
}

void TestWikiScan::unbalanced() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QStringList got;
  for (const Span& span : outline(text).unbalanced)
    got << text.mid(span.from, span.length) + u'@' + QString::number(span.from);
  QCOMPARE(got.join(u' '), expected);
}

// A text of several pieces: what is open at the end of one piece is closed
// in a later one or reported where it was opened; headings keep their
// places; the progress hears of every piece.
void TestWikiScan::longTextReadInPieces() {
  const QString filler = u"東京は日本の首都である。[[東京]]\n"_s.repeated(60000); // 1.08M
  // The {{a and its }} stand on either side of the first filler, so they must find each other
  // across pieces and not be reported. The <ref> stays open to the end, and the last heading must
  // be found all the same.
  const QString text = u"{{a\n"_s + filler + u"}}\n== 中 ==\n[[b\n"_s + filler +
                       u"<ref>\n"_s + filler + u"== 末 ==\n"_s;
  qint64 heard = 0;
  // Keeps the latest amount only, so the check below is that the last call reports the whole
  // length.
  const Outline read = outline(text, [&](qint64 done, qint64 total) {
    heard = done;
    return total == text.size();
  });
  QCOMPARE(heard, text.size());
  QStringList problems;
  for (const Span& span : read.unbalanced)
    problems << text.mid(span.from, span.length) + u'@' + QString::number(span.from);
  // The filler's links begin with [[東, so this search finds the one link left open and not one of
  // the thousands around it.
  const qsizetype link = text.indexOf(u"[[b");
  const qsizetype ref = text.indexOf(u"<ref>");
  QCOMPARE(problems, QStringList({u"[[@"_s + QString::number(link),
                                  u"<ref>@"_s + QString::number(ref)}));
  // Must come before the headings are indexed: a failed QCOMPARE leaves the test, so a missing
  // heading fails here and isn't read out of range.
  QCOMPARE(read.headings.size(), size_t(2));
  QCOMPARE(read.headings[0].lineFrom, text.indexOf(u"== 中 =="));
  QCOMPARE(read.headings[1].lineFrom, text.indexOf(u"== 末 =="));
  QCOMPARE(text.mid(read.headings[1].textFrom, 1), u"末"_s);
}

void TestWikiScan::shownHeadingText_data() {
  QTest::addColumn<QString>("markup");
  QTest::addColumn<QString>("shown");
  QTest::newRow("plain") << u"概要"_s << u"概要"_s;
  // The rows fix what goes and what stays: a label replaces its link's target, a leading colon is
  // dropped, and an external link loses its address. A ref goes with its contents, while other
  // tags go and leave theirs. A template stays as written.
  QTest::newRow("link with label") << u"[[東京|都]]の歴史"_s << u"都の歴史"_s;
  QTest::newRow("link") << u"[[東京]]"_s << u"東京"_s;
  QTest::newRow("colon link") << u"[[:Category:日本]]"_s << u"Category:日本"_s;
  QTest::newRow("external link") << u"[https://a.jp 例] と"_s << u"例 と"_s;
  QTest::newRow("bold and italic") << u"'''太字''' ''斜体''"_s << u"太字 斜体"_s;
  QTest::newRow("ref and comment") << u"脚注<ref name=\"a\">x</ref><ref name=b/><!-- c -->"_s
                                   << u"脚注"_s;
  QTest::newRow("tags") << u"a<small>b</small>"_s << u"ab"_s;
  QTest::newRow("template kept") << u"{{lang|en|Tokyo}}"_s << u"{{lang|en|Tokyo}}"_s;
}

void TestWikiScan::shownHeadingText() {
  QFETCH(QString, markup);
  QFETCH(QString, shown);
  QCOMPARE(shownText(markup), shown);
}

// Runs without an application object. A test added here that needs an event loop, widgets or the
// application instance needs another of Qt Test's main macros.
QTEST_APPLESS_MAIN(TestWikiScan)
#include "tst_wikiscan.moc"
