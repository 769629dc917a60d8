// The search engine on its own: what each kind of search matches, where,
// and what replacing makes of it.

#include "format/cp932.h"
#include "search/haystack.h"
#include "search/replacement.h"
#include "search/searcher.h"
#include "support/bytes.h"

#include <QTest>

using qm::search::AllResult;
using qm::search::Haystack;
using qm::search::Options;
using qm::search::Outcome;
using qm::search::Replacement;
using qm::search::Searcher;

// Runs Searcher over a Haystack and compares what it finds, or what Replacement makes of it, with
// tables of expected results. The tables hold Options as a column, which needs this registration
// before the type is used there. Rows stay short because options() builds the flags from letters
// and inBytes() turns matches into byte positions, while previous() compares positions in the
// string itself. A search reports an outcome beside its matches, and the tests check both, so that
// finding nothing and giving up stay distinct.
Q_DECLARE_METATYPE(Options)

namespace {

// Options written as letters: c keeps case, w sets widths aside, r is a
// regular expression.
Options options(const char* letters) {
  const QByteArray s(letters);
  // The flags are filled in by position, so this line depends on the order of the members of
  // Options. A letter left out leaves its flag false.
  return Options{s.contains('c'), s.contains('w'), s.contains('r')};
}

// Matches as the byte position and byte length of each: "0+3 7+6".
QString inBytes(const QString& text, const std::vector<qm::search::Match>& matches) {
  QStringList parts;
  for (const auto& m : matches) {
    // Bytes are counted over the original text, before the match and then within it. In "abcとＡＢＣ"
    // the full-width letters start at character 4, but "abc" takes 3 bytes and "と" takes 2, which
    // gives "5+6".
    const qint64 at = bytesOf(QStringView(text).left(m.from()));
    const qint64 length = bytesOf(QStringView(text).mid(m.from(), m.length()));
    parts << QStringLiteral("%1+%2").arg(at).arg(length);
  }
  // No matches give an empty string, which matches() reads as NotFound.
  return parts.join(QLatin1Char(' '));
}

// Replaces every match, as a replace-all does.
QString replaceAll(const QString& text, const Searcher& searcher, const Replacement& replacement) {
  const Haystack haystack(text);
  const AllResult all = searcher.findAll(haystack, QDeadlineTimer::Forever);
  QString out;
  // End of the last match copied. The loop relies on matches that come in ascending order and
  // don't overlap. All of them were found before anything is replaced, so inserted text is never
  // searched: "aXa" with "a" made "aa" becomes "aa", then "X" and "aa", and ends as "aaXaa".
  qsizetype last = 0;
  for (const auto& m : all.matches) {
    out += QStringView(text).mid(last, m.from() - last);
    // Expanding from the original text lets groups keep the characters as they stood there,
    // whatever was folded for the search.
    out += replacement.expand(m, text);
    last = m.to();
  }
  // The rest after the last match, or the whole text when nothing matched.
  out += QStringView(text).mid(last);
  return out;
}

} // namespace

class SearchTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void matches_data();
  void matches();
  void previous_data();
  void previous();
  void replaceAll_data();
  void replaceAll();
  void invalidPatternSaysWhere();
  void runawayRegexIsTooCostly_data();
  void runawayRegexIsTooCostly();
};

void SearchTest::matches_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<Options>("options");
  QTest::addColumn<QString>("expected");

  // One character standing for a raw byte, counted as a single byte in the expected positions.
  const QString raw = esc(0x82);
  auto row = [](const char* name, const QString& text, const QString& pattern, const char* opts,
                const char* expected) {
    QTest::newRow(name) << text << pattern << options(opts) << QString::fromLatin1(expected);
  };
  row("case set aside", "Wiki wiki WIKI", "wiki", "", "0+4 5+4 10+4");
  row("case kept", "Wiki wiki WIKI", "wiki", "c", "5+4");
  row("full-width case set aside", "ｗｉｋｉとＷＩＫＩ", "ｗｉｋｉ", "", "0+8 10+8");
  row("full-width Latin against ASCII", "ＡＢＣとabc", "abc", "w", "0+6 8+3");
  row("ASCII against full-width Latin", "abcとＡＢＣ", "ＡＢＣ", "w", "0+3 5+6");
  row("widths kept", "ＡＢＣとabc", "abc", "", "8+3");
  row("full-width digits", "２０２４年と2024年", "2024年", "w", "0+10 12+6");
  row("full-width letters, case kept", "ＷＩＫＩ ｗｉｋｉ", "WIKI", "wc", "0+8");
  row("ideographic space", "a　b", "a b", "w", "0+4");
  row("half-width katakana", "ｶﾀｶﾅとカタカナ", "カタカナ", "w", "0+4 6+8");
  // Base and voiced mark are two half-width characters but fold to one, so a three-character
  // pattern matches five characters of one byte each.
  row("half-width voiced marks join", "ｶﾞｲﾄﾞとガイド", "ガイド", "w", "0+5 7+6");
  row("half-width pattern, full-width text", "ガイドとﾊﾟﾝ", "ｶﾞｲﾄﾞ", "w", "0+6");
  row("half-width semi-voiced mark", "パンとﾊﾟﾝ", "パン", "w", "0+4 6+3");
  // The first "ｶ" belongs to the mark after it; only the one at byte 2 stands alone.
  row("a voiced mark is not its base", "ｶﾞｶ", "カ", "w", "2+1");
  row("half-width kept apart", "ｶﾞとガ", "ガ", "", "4+2");
  // A line break counts as two bytes: 1 for "d", 2 for the break and 2 for "==" make 5.
  row("across a line break", "end\n== 見出し ==", "d\n==", "", "2+5");
  row("no match", "[[東京]]", "大阪", "", "");
  row("empty search", "abc", "", "", "");
  // An empty pattern finds nothing, unlike "x*" below, which matches emptily at each position, the
  // end included.
  row("empty regular expression", "abc", "", "r", "");
  row("regex groups", "[[東京]] と [[大阪]]", "\\[\\[(.+?)\\]\\]", "r", "0+8 12+8");
  row("regex across a line break", "end\n== 見出し ==", "d\\s+==", "r", "2+5");
  row("regex line anchors", "ab\nb\nab", "^b", "r", "4+1");
  row("regex empty matches", "ab", "x*", "r", "0+0 1+0 2+0");
  row("regex classes take Japanese", "東京 tokyo", "\\w+", "r", "0+4 5+5");
  row("regex case set aside", "Wiki WIKI", "wiki", "r", "0+4 5+4");
  // The pattern's full-width plus signs must stay literal after folding instead of becoming
  // quantifiers.
  row("regex, widths set aside", "C++ とＣ＋＋", "Ｃ＋＋", "rw", "0+3 6+6");
  row("regex, half-width in a class", "ガとｶﾞ", "[ｶﾞ]", "rw", "0+2 4+2");
  // Folded carelessly, this would become \N, which takes any character but a line break, and "と"
  // would match too.
  row("regex, escaped full-width letter", "ＮとN", "\\Ｎ", "rw", "0+2 4+1");
  // As a quantifier the braces would match the "a" alone and give "0+1".
  row("regex, full-width braces stay literal", "a{1}", "ａ｛１｝", "rw", "0+4");
  row("raw byte matched by itself", "a" + raw + "b" + raw, raw, "", "1+1 3+1");
  row("raw byte matched by itself, widths set aside", "a" + raw, raw, "w", "1+1");
  // The first "a" and "b" have the raw byte between them, so only "a-b", 4 bytes in, matches.
  row("raw byte not taken by a dot", "a" + raw + "b a-b", "a.b", "r", "4+3");
  row("raw byte not taken by a class", "x" + raw + "y", "[^a]+", "r", "0+1 2+1");
  row("raw byte named in a regex", "a" + raw + "b", "a" + raw + "b", "r", "0+3");
  row("raw byte is not another character", "あ" + raw, "あ", "w", "0+2");
}

void SearchTest::matches() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(Options, options);
  QFETCH(QString, expected);
  const Searcher searcher(pattern, options);
  QCOMPARE(searcher.error(), QString());
  const AllResult all = searcher.findAll(Haystack(text), QDeadlineTimer::Forever);
  QCOMPARE(inBytes(text, all.matches), expected);
  // Outcome and list have to agree: an empty list must not be reported as Found.
  QCOMPARE(all.outcome, expected.isEmpty() ? Outcome::NotFound : Outcome::Found);
}

void SearchTest::previous_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<Options>("options");
  QTest::addColumn<int>("before");
  QTest::addColumn<int>("expected"); // index of the match's start, -1 for none

  QTest::newRow("plain") << "ab ab ab"
                         << "ab" << options("") << 6 << 3;
  QTest::newRow("plain, at the start") << "ab ab"
                                       << "ab" << options("") << 0 << -1;
  // The limit applies to a match's start: the one at 2 counts although it ends at 4, past the
  // limit of 3. A match starting exactly at the limit doesn't count, as the first row shows.
  QTest::newRow("plain, match overlapping the limit") << "abab"
                                                      << "ab" << options("") << 3 << 2;
  // Positions are those of the unfolded text. The full-width letter is at 3, though the pair
  // before it folds to one character.
  QTest::newRow("widths set aside") << "ｶﾞ ガ ｶﾞ"
                                    << "ガ" << options("w") << 5 << 3;
  QTest::newRow("regex") << "a1 a22 a3"
                         << "a\\d+" << options("r") << 7 << 3;
  // The search starts at the very end, 10002, and has to reach back 5000 characters beyond the
  // match.
  QTest::newRow("regex, far back")
      << QString(5000, 'x') + "a1" + QString(5000, 'x') << "a\\d" << options("r") << 10002 << 5000;
  QTest::newRow("regex, none") << "xyz"
                               << "a" << options("r") << 3 << -1;
}

void SearchTest::previous() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(Options, options);
  QFETCH(int, before);
  QFETCH(int, expected);
  const Searcher searcher(pattern, options);
  const auto r = searcher.findPrevious(Haystack(text), before, QDeadlineTimer::Forever);
  QCOMPARE(r.outcome, expected < 0 ? Outcome::NotFound : Outcome::Found);
  if (expected >= 0)
    QCOMPARE(r.match.from(), qsizetype(expected));
}

void SearchTest::replaceAll_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("replacement");
  QTest::addColumn<Options>("options");
  QTest::addColumn<QString>("expected");

  QTest::newRow("plain") << "[[東京]] [[東京都]]"
                         << "東京"
                         << "大阪" << options("") << "[[大阪]] [[大阪都]]";
  QTest::newRow("plain takes backslashes as typed") << "a"
                                                    << "a"
                                                    << "\\1\\n"
                                                    << options("") << "\\1\\n";
  QTest::newRow("replacement holds the search text") << "aXa"
                                                     << "a"
                                                     << "aa" << options("") << "aaXaa";
  QTest::newRow("regex group") << "[[東京]] と [[大阪]]"
                               << "\\[\\[(.+?)\\]\\]"
                               << "{{\\1}}" << options("r") << "{{東京}} と {{大阪}}";
  QTest::newRow("regex groups swapped") << "2024-05"
                                        << "(\\d+)-(\\d+)"
                                        << "\\2/\\1" << options("r") << "05/2024";
  QTest::newRow("regex whole match, escapes") << "ab"
                                              << "b"
                                              << "[\\0]\\n\\t\\\\" << options("r") << "a[b]\n\t\\";
  // An optional group that matched nothing expands to nothing, and its reference isn't left
  // standing.
  QTest::newRow("regex group that took no part") << "ac"
                                                 << "a(b)?c"
                                                 << "<\\1>" << options("r") << "<>";
  QTest::newRow("regex groups by dollar signs") << "2024-05"
                                                << "(\\d+)-(\\d+)"
                                                << "$2/$1 $0" << options("r") << "05/2024 2024-05";
  // A dollar sign is special only before a digit, and a backslash takes that meaning away.
  QTest::newRow("a dollar sign of its own, and one after a backslash")
      << "a"
      << "a"
      << "$ $x \\$1 $" << options("r") << "$ $x $1 $";
  QTest::newRow("plain takes dollar signs as typed") << "a"
                                                     << "a"
                                                     << "$1" << options("") << "$1";
  // Empty matches only insert; no character of the text is lost between them.
  QTest::newRow("regex line starts") << "a\nb"
                                     << "^"
                                     << "* " << options("r") << "* a\n* b";
  QTest::newRow("groups keep the text's own widths") << "ｶﾞｲﾄﾞとガイド"
                                                     << "(ガイ)ド"
                                                     << "[\\1]" << options("rw") << "[ｶﾞｲ]と[ガイ]";
  QTest::newRow("widths set aside, plain") << "ＡＢＣ abc"
                                           << "abc"
                                           << "x" << options("w") << "x x";
}

void SearchTest::replaceAll() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(QString, replacement);
  QFETCH(Options, options);
  QFETCH(QString, expected);
  const Searcher searcher(pattern, options);
  // The leading colons are needed because the test method of the same name hides the free function
  // here. Only a regular expression's replacement expands backslashes and dollar signs.
  QCOMPARE(::replaceAll(text, searcher, Replacement(replacement, options.regex)), expected);
}

void SearchTest::invalidPatternSaysWhere() {
  const Searcher broken(QStringLiteral("(東京"), options("r"));
  QVERIFY(!broken.isUsable());
  // The Japanese words are those that follow a character's number, so the message gives a
  // position.
  QVERIFY2(broken.error().contains(QStringLiteral("文字目")), qPrintable(broken.error()));
  // Searching with a broken pattern finds nothing, even in a text equal to it.
  QCOMPARE(broken.findAll(Haystack(QStringLiteral("(東京")), QDeadlineTimer::Forever).outcome,
           Outcome::NotFound);
  // The same text is no regular expression, only a string to find.
  QVERIFY(Searcher(QStringLiteral("(東京"), options("")).isUsable());
  // Folding widths must not turn literal full-width brackets into syntax.
  QVERIFY(Searcher(QStringLiteral("（東京"), options("rw")).isUsable());
}

void SearchTest::runawayRegexIsTooCostly_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<int>("deadlineMs");

  // With 25 greedy groups sharing 28 letters, the first ones take too many and a great many
  // divisions fail before one fits. The second pattern can't succeed at all, since each line has a
  // single "!".
  const QString line = QString(28, 'a') + QLatin1Char('!');
  QString lines;
  for (int i = 0; i < 3000; ++i)
    lines += line + QLatin1Char('\n');
  // Each starting point alone goes past the engine's match limit.
  QTest::newRow("past the match limit") << line << "(.*a){25}" << -1;
  // Each starting point stays under it, but together they would take
  // minutes.
  QTest::newRow("past the deadline") << lines << "(.*a){8}!!" << 300;
}

void SearchTest::runawayRegexIsTooCostly() {
  QFETCH(QString, text);
  QFETCH(QString, pattern);
  QFETCH(int, deadlineMs);
  const Searcher searcher(pattern, options("r"));
  const Haystack haystack(text);
  const QDeadlineTimer deadline =
      deadlineMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(deadlineMs);
  // A deadline is a point in time, not a span, so both searches share it: once it has passed
  // during the first, the second starts with no time left. With no deadline, the result must come
  // from the match limit.
  QCOMPARE(searcher.findNext(haystack, 0, deadline).outcome, Outcome::TooCostly);
  QCOMPARE(searcher.findAll(haystack, deadline).outcome, Outcome::TooCostly);
}

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
