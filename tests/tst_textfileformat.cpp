/*
 * Tests the conversion between file bytes and editor text with its code marks, for Shift-JIS
 * (CP932) and UTF-8. Loading is checked along two routes that must agree, normalize followed by
 * toText on the whole, and a Decoder fed the raw bytes in pieces; what was loaded must then save
 * back to the normalised bytes. Saving is checked for line breaks, marks, numeric references and
 * refusals, and for UTF-8 also through saveBytes, which hands out the result piece by piece. The
 * data functions fill tables of rows, and the test of the same name fetches one row per run.
 */
#include "format/textdecoder.h"
#include "format/textfileformat.h"
#include "support/bytes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qm;
using namespace Qt::StringLiterals;

// Qt Test runs the private slots as tests and calls a slot named with the suffix _data first to
// fill the table for its partner. A new test needs its slot declared here, and columns fetched
// under the exact names and types given to addColumn.
class TestTextFileFormat : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void load_data();
  void load();
  void decoderAgreesWithNormalizeAndToText();
  void save_data();
  void save();
  void saveReportsIndexIntoText_data();
  void saveReportsIndexIntoText();
  void references_data();
  void references();
  void neverAReference_data();
  void neverAReference();
  void utf8Save_data();
  void utf8Save();
};

// Text and marks in one string, for comparing both at once.
static QString shown(const MarkedText& text) {
  // Gives strings such as "A | 0=81 1=0D": the text, then each mark as its index into the text and
  // the code in hex. The expected texts in load_data are written in this form.
  return text.text + u" | "_s + marksOf(text.marks);
}

// The decoder's text of `raw` fed in pieces cut at `cuts`.
static MarkedText decodeInPieces(const QByteArray& raw, const QList<qsizetype>& cuts) {
  // The decoder is told the full size before the first piece arrives.
  textfile::Decoder decoder(raw.size());
  qsizetype from = 0;
  for (qsizetype cut : cuts) {
    // Cuts must ascend and stay within raw, since sliced requires a valid range. A cut at 0 feeds
    // an empty piece, so empty input part-way is tested too.
    decoder.feed(QByteArrayView(raw).sliced(from, cut - from));
    from = cut;
  }
  // The rest after the last cut, which is empty when that cut is at the end of raw.
  decoder.feed(QByteArrayView(raw).sliced(from));
  return decoder.finish();
}

void TestTextFileFormat::load_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<QByteArray>("normalized");
  QTest::addColumn<QString>("text"); // and its marks, after " | "

  QTest::newRow("empty") << QByteArray() << QByteArray() << u" | "_s;
  QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n")
                               << u"a\nb\n | "_s;
  // Only CR followed by LF counts as one break, so the LF CR before "e" is two breaks and becomes
  // CR LF CR LF.
  QTest::newRow("mixed CR, LF, CR LF and LF CR")
      << QByteArray("a\rb\nc\r\nd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne")
      << u"a\nb\nc\nd\n\ne | "_s;
  // The first CR stands alone and the second joins the LF, which makes two breaks rather than
  // three.
  QTest::newRow("CR before CR LF")
      << QByteArray("\r\r\n") << QByteArray("\r\n\r\n") << u"\n\n | "_s;
  QTest::newRow("lone LF at end") << QByteArray("a\n") << QByteArray("a\r\n") << u"a\n | "_s;
  QTest::newRow("lone CR at end") << QByteArray("a\r") << QByteArray("a\r\n") << u"a\n | "_s;
  // 81 takes the next byte as its second half, so 0D is no line break here. The pair is no
  // character, so both bytes are kept as marked escapes and normalising leaves them alone.
  QTest::newRow("lead byte followed by CR")
      << bytes({0x81, 0x0D, 0x41}) << bytes({0x81, 0x0D, 0x41})
      << esc(0x81) + esc(0x0D) + u"A | 0=81 1=0D"_s;
  QTest::newRow("lead byte followed by LF")
      << bytes({0x81, 0x0A}) << bytes({0x81, 0x0A}) << esc(0x81) + esc(0x0A) + u" | 0=81 1=0A"_s;
  // 81 uses up the 0D, so the LF has no CR before it and gets one: three bytes grow to four.
  QTest::newRow("lead byte followed by CR LF: the LF is lone")
      << bytes({0x81, 0x0D, 0x0A}) << bytes({0x81, 0x0D, 0x0D, 0x0A})
      << esc(0x81) + esc(0x0D) + u"\n | 0=81 1=0D"_s;
  // Looking only at the byte before 0A would find 81, a lead byte, and wrongly keep the LF as its
  // second half.
  QTest::newRow("pairs counted from the start, not from the byte before")
      << bytes({0x81, 0x81, 0x0A}) << bytes({0x81, 0x81, 0x0D, 0x0A})
      << u"\uFF1D\n | "_s; // 81 81 is one character
  // The first two 81 form a character and the third takes the 0A. Marks count positions in the
  // text, not bytes: after "A" and one character the third 81 is at index 2, though it is byte 3.
  QTest::newRow("odd run of lead-range bytes: the LF completes a pair")
      << bytes({0x41, 0x81, 0x81, 0x81, 0x0A}) << bytes({0x41, 0x81, 0x81, 0x81, 0x0A})
      << u"A\uFF1D"_s + esc(0x81) + esc(0x0A) + u" | 2=81 3=0A"_s;
  QTest::newRow("second byte in lead range ends a pair") // 88 9F is one kanji
      << bytes({0x88, 0x9F, 0x0A}) << bytes({0x88, 0x9F, 0x0D, 0x0A}) << u"亜\n | "_s;
  QTest::newRow("kanji between line breaks")
      << bytes({0x0A, 0x8A, 0xBF, 0x0D}) << bytes({0x0D, 0x0A, 0x8A, 0xBF, 0x0D, 0x0A})
      << u"\n漢\n | "_s;
  // The length is passed explicitly because the literal holds a zero byte. Everything from that
  // byte on is dropped, the later LF included.
  QTest::newRow("zero byte ends the text")
      << QByteArray("ab\0c\nd", 6) << QByteArray("ab") << u"ab | "_s;
  // A lead byte does not take a zero as its second half; the text still ends there and 81 is left
  // as a lone raw byte.
  QTest::newRow("zero byte after a lead byte ends the text")
      << bytes({0x41, 0x81, 0x00, 0x42}) << bytes({0x41, 0x81})
      << u"A"_s + esc(0x81) + u" | 1=81"_s;
  QTest::newRow("zero byte first") << QByteArray("\0ab", 3) << QByteArray() << u" | "_s;
  QTest::newRow("bytes that are no character")
      << bytes({0x80, 0xA0, 0x0A, 0xFD, 0xFE, 0xFF})
      << bytes({0x80, 0xA0, 0x0D, 0x0A, 0xFD, 0xFE, 0xFF})
      << esc(0x80) + esc(0xA0) + u"\n"_s + esc(0xFD) + esc(0xFE) + esc(0xFF) +
             u" | 0=80 1=A0 3=FD 4=FE 5=FF"_s;
  QTest::newRow("lead byte at end")
      << bytes({0x0A, 0x82}) << bytes({0x0D, 0x0A, 0x82}) << u"\n"_s + esc(0x82) + u" | 1=82"_s;
  // These characters have more than one code in CP932; ≒ without a mark is saved as 81 E0, for
  // instance. The mark keeps the code the file used, so that saving gives back the same bytes. The
  // line break takes one index, hence 0, 2 and 3.
  QTest::newRow("two-code characters on two lines")
      << bytes({0x87, 0x90, 0x0A, 0xFA, 0x4A, 0xED, 0x40})
      << bytes({0x87, 0x90, 0x0D, 0x0A, 0xFA, 0x4A, 0xED, 0x40})
      << u"≒\nⅠ纊 | 0=8790 2=FA4A 3=ED40"_s;
  QTest::newRow("other code cut by the end of a piece and a raw byte after it")
      << bytes({0xEE, 0xEF, 0x80}) << bytes({0xEE, 0xEF, 0x80})
      << u"ⅰ"_s + esc(0x80) + u" | 0=EEEF 1=80"_s;
}

// Loading normalises, and saving what was loaded writes the normalised bytes.
void TestTextFileFormat::load() {
  QFETCH(QByteArray, raw);
  QFETCH(QByteArray, normalized);
  QFETCH(QString, text);

  QCOMPARE(textfile::normalize(raw), normalized);
  // From a buffer of its own, unshared and shared.
  QCOMPARE(textfile::normalize(QByteArray(raw.constData(), raw.size())), normalized);
  QByteArray shared = raw;
  QCOMPARE(textfile::normalize(std::move(shared)), normalized);
  // Normalising twice must change nothing more, or repeated load and save would keep altering the
  // file.
  QCOMPARE(textfile::normalize(normalized), normalized);
  const MarkedText loaded = textfile::toText(normalized);
  QCOMPARE(shown(loaded), text);
  // Read a piece at a time, cut anywhere once, or byte by byte.
  QCOMPARE(shown(decodeInPieces(raw, {})), text);
  // Both ends are included, so the first or the last piece may be empty. The cuts also fall
  // between a lead byte and its second byte and between CR and LF, where the decoder must carry
  // state over.
  for (qsizetype cut = 0; cut <= raw.size(); ++cut)
    QCOMPARE(shown(decodeInPieces(raw, {cut})), text);
  QList<qsizetype> everyByte;
  for (qsizetype cut = 1; cut < raw.size(); ++cut)
    everyByte.append(cut);
  QCOMPARE(shown(decodeInPieces(raw, everyByte)), text);
  // The marks travel with the text here; without them raw bytes and second codes could not come
  // back as they were.
  const cp932::EncodeResult saved = textfile::fromText(loaded);
  QCOMPARE(saved.badIndex, qsizetype(-1));
  QCOMPARE(saved.bytes, normalized);
}

// Random bytes rich in line breaks, lead bytes and zeros, cut at random:
// the decoder gives what normalising and decoding the whole gives.
void TestTextFileFormat::decoderAgreesWithNormalizeAndToText() {
  // The fixed seed makes a failing round repeat on the next run.
  QRandomGenerator random(932);
  // Must hold exactly 16 values, as the index below is drawn with bounded(16). One byte in three
  // is drawn from the whole range 0 to 255 instead.
  const unsigned char interesting[] = {0x0D, 0x0A, 0x00, 0x81, 0x82, 0x88, 0x9F, 0xE0,
                                       0xFC, 0x41, 0x40, 0x80, 0xA0, 0xFD, 0xB1, 0x20};
  for (int round = 0; round < 2000; ++round) {
    QByteArray raw;
    const int size = int(random.bounded(40));
    for (int i = 0; i < size; ++i) {
      raw.append(
          char(random.bounded(3) == 0 ? random.bounded(256) : interesting[random.bounded(16)]));
    }
    QList<qsizetype> cuts;
    // Starts with a cut at 0 and moves on by 1 to 5 bytes, so pieces are short and many pairs get
    // split.
    for (qsizetype at = 0; at < raw.size(); at += 1 + random.bounded(5))
      cuts.append(at);
    QCOMPARE(shown(decodeInPieces(raw, cuts)), shown(textfile::toText(textfile::normalize(raw))));
  }
}

void TestTextFileFormat::save_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("marks");
  QTest::addColumn<QByteArray>("expected");

  QTest::newRow("empty") << QString() << u""_s << QByteArray();
  QTest::newRow("newline becomes CR LF") << u"a\nb"_s << u""_s << QByteArray("a\r\nb");
  QTest::newRow("newline only") << u"\n"_s << u""_s << QByteArray("\r\n");
  QTest::newRow("no line break added at end") << u"a"_s << u""_s << QByteArray("a");
  QTest::newRow("lone CR becomes CR LF") << u"a\rb\r"_s << u""_s << QByteArray("a\r\nb\r\n");
  QTest::newRow("CR LF in text is one line break") << u"a\r\nb"_s << u""_s << QByteArray("a\r\nb");
  // Marked escapes are written as the bare bytes 0D and 0A, while the real newline after them
  // becomes CR LF, so both halves of the output look alike.
  QTest::newRow("marked escapes of CR and LF stay raw bytes")
      << esc(0x0D) + esc(0x0A) + u"\n"_s << u"0=0D 1=0A"_s << QByteArray("\r\n\r\n");
  QTest::newRow("kanji and line breaks")
      << u"画像\n\n"_s << u""_s << bytes({0x89, 0xE6, 0x91, 0x9C, 0x0D, 0x0A, 0x0D, 0x0A});
  // Both characters are the same. The unmarked one at index 2 gets the default code FA 5C, and the
  // mark at index 3 selects ED 40 for the other.
  QTest::newRow("marks after line breaks count from the text's start")
      << u"\n\n纊纊"_s << u"3=ED40"_s << bytes({0x0D, 0x0A, 0x0D, 0x0A, 0xFA, 0x5C, 0xED, 0x40});
  // The mark gives 0A for index 1, but the character there is a real newline, so the mark is
  // ignored and CR LF is written.
  QTest::newRow("a mark on a line break is no mark")
      << u"a\nb"_s << u"1=0A"_s << QByteArray("a\r\nb");
}

void TestTextFileFormat::save() {
  QFETCH(QString, text);
  QFETCH(QString, marks);
  QFETCH(QByteArray, expected);

  const cp932::EncodeResult r = textfile::fromText(text, marksFrom(marks));
  QCOMPARE(r.badIndex, qsizetype(-1));
  QCOMPARE(r.bytes, expected);
}

void TestTextFileFormat::saveReportsIndexIntoText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qsizetype>("badIndex");
  QTest::addColumn<char32_t>("badChar");
  QTest::addColumn<qsizetype>("badLine");

  // Indexes start at 0 and lines at 1: "abc" and the newline take 0 to 3. The bad character is
  // reported as a whole code point, not as its first surrogate.
  QTest::newRow("emoji on the second line")
      << u"abc\n\U0001F600"_s << qsizetype(4) << char32_t(0x1F600) << qsizetype(2);
  QTest::newRow("after line breaks and kanji")
      << u"\n\n漢é"_s << qsizetype(3) << char32_t(0xE9) << qsizetype(3);
  QTest::newRow("lone CR and CR LF each one line break")
      << u"a\rb\r\nc\0"_s << qsizetype(6) << char32_t(0) << qsizetype(3);
}

void TestTextFileFormat::saveReportsIndexIntoText() {
  QFETCH(QString, text);
  QFETCH(qsizetype, badIndex);
  QFETCH(char32_t, badChar);
  QFETCH(qsizetype, badLine);

  const cp932::EncodeResult r = textfile::fromText(text);
  QCOMPARE(r.badIndex, badIndex);
  QCOMPARE(r.badChar, badChar);
  QCOMPARE(r.badLine, badLine);
  // A refused save gives no bytes at all, not the part before the bad character.
  QCOMPARE(r.bytes, QByteArray());
}

// With references allowed, every character CP932 cannot hold becomes "&#N;"
// of its whole code point, and the first of them is named.
void TestTextFileFormat::references_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("marks");
  QTest::addColumn<QByteArray>("expected");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("firstIndex");
  QTest::addColumn<int>("firstLine");

  // The expected literal is split before "Beyonc" because B and e are hex digits and would
  // otherwise be read as part of the \x41 escape.
  QTest::newRow("BMP characters") << u"1990–2000 年、Beyoncé"_s << u""_s
                                  << QByteArray("1990&#8211;2000 \x94\x4E\x81\x41"
                                                "Beyonc&#233;")
                                  << 2 << 4 << 1;
  // U+20BB7 takes two UTF-16 units but gives the single number 134071; a reference for each
  // surrogate would be wrong.
  QTest::newRow("a supplementary character is one reference")
      << u"𠮷野家"_s << u""_s << QByteArray("&#134071;\x96\xEC\x89\xC6") << 1 << 0 << 1;
  QTest::newRow("emoji at the very end")
      << u"a😀"_s << u""_s << QByteArray("a&#128512;") << 1 << 1 << 1;
  QTest::newRow("next to line breaks")
      << u"\n–\n–\n"_s << u""_s << QByteArray("\r\n&#8211;\r\n&#8211;\r\n") << 2 << 1 << 2;
  QTest::newRow("only in the last line")
      << u"a\nb\nc•"_s << u""_s << QByteArray("a\r\nb\r\nc&#8226;") << 1 << 5 << 3;
  // The marked escapes go out as bytes 80, FD and 0A, the last without a CR, and are not counted
  // as references. The first reference is therefore é at index 1.
  QTest::newRow("beside raw bytes carried from a file")
      << esc(0x80) + u"é"_s + esc(0xFD) + esc(0x0A) << u"0=80 2=FD 3=0A"_s
      << QByteArray("\x80&#233;\xFD\n") << 1 << 1 << 1;
  // The escape for 0A is U+F70A, which is 63242 in decimal.
  QTest::newRow("an escape without its mark is a character like any other")
      << esc(0x0A) << u""_s << QByteArray("&#63242;") << 1 << 0 << 1;
  QTest::newRow("the largest code point and the last before U+FFFE")
      << u"\U0010FFFF\uFFFD"_s << u""_s << QByteArray("&#1114111;&#65533;") << 2 << 0 << 1;
  QTest::newRow("no-break space, just past the C1 controls")
      << u"\u00A0"_s << u""_s << QByteArray("&#160;") << 1 << 0 << 1;
  QTest::newRow("nothing to replace")
      << u"≒\n"_s << u""_s << QByteArray("\x81\xE0\r\n") << 0 << -1 << 0;
}

void TestTextFileFormat::references() {
  QFETCH(QString, text);
  QFETCH(QString, marks);
  QFETCH(QByteArray, expected);
  QFETCH(int, count);
  QFETCH(int, firstIndex);
  QFETCH(int, firstLine);

  const cp932::EncodeResult r =
      textfile::fromText(text, marksFrom(marks), textfile::Unencodable::Reference);
  QCOMPARE(r.badIndex, qsizetype(-1));
  QCOMPARE(r.bytes, expected);
  QCOMPARE(r.references, qsizetype(count));
  QCOMPARE(r.firstReferenceIndex, qsizetype(firstIndex));
  QCOMPARE(r.firstReferenceLine, qsizetype(firstLine));
  // The index counts UTF-16 units while toUcs4 gives code points, so the text before the index is
  // converted to find the position. In "a😀" the prefix is one code point, and entry 1 is the
  // emoji. An index of -1 has no character to compare.
  if (firstIndex >= 0)
    QCOMPARE(r.firstReferenceChar, text.toUcs4().value(text.left(firstIndex).toUcs4().size()));
}

// Characters whose reference wiki text would not read as the character
// itself are refused as before, wherever they stand.
void TestTextFileFormat::neverAReference_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qsizetype>("badIndex");
  QTest::addColumn<char32_t>("badChar");

  // é alone would become a reference; the zero after it still refuses the whole save.
  QTest::newRow("U+0000") << u"é\0"_s << qsizetype(1) << char32_t(0);
  QTest::newRow("lone high surrogate")
      << u"a"_s + QChar(0xD800) << qsizetype(1) << char32_t(0xD800);
  QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) << qsizetype(0) << char32_t(0xDC00);
  // HTML readers take &#150; for an en dash, so the reference would stand for another character.
  QTest::newRow("C1 control, which browsers read as a Windows-1252 letter")
      << u"é\u0096"_s << qsizetype(1) << char32_t(0x96);
  QTest::newRow("first C1 control") << u"\u0080"_s << qsizetype(0) << char32_t(0x80);
  QTest::newRow("last C1 control") << u"\u009F"_s << qsizetype(0) << char32_t(0x9F);
  QTest::newRow("U+FFFE") << u"\uFFFE"_s << qsizetype(0) << char32_t(0xFFFE);
  QTest::newRow("U+FFFF") << u"\uFFFF"_s << qsizetype(0) << char32_t(0xFFFF);
}

void TestTextFileFormat::neverAReference() {
  QFETCH(QString, text);
  QFETCH(qsizetype, badIndex);
  QFETCH(char32_t, badChar);

  const cp932::EncodeResult r = textfile::fromText(text, {}, textfile::Unencodable::Reference);
  QCOMPARE(r.badIndex, badIndex);
  QCOMPARE(r.badChar, badChar);
  QCOMPARE(r.bytes, QByteArray());
}

// Runs with QCoreApplication, so no display is needed. It can stand before the last definitions
// because the class is already complete.
QTEST_GUILESS_MAIN(TestTextFileFormat)
// A UTF-8 document's text as Save writes it: marks of two-code characters
// mean nothing; a raw byte carried from a Shift-JIS file, U+0000 and a lone
// surrogate stop the save at their line; the same escape unmarked is a
// character like any other.
void TestTextFileFormat::utf8Save_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<CodeMarks>("marks");
  QTest::addColumn<bool>("lf");
  QTest::addColumn<QByteArray>("bytes"); // empty: refused
  QTest::addColumn<int>("badIndex");
  QTest::addColumn<int>("badLine");

  QTest::newRow("LF") << u"日本\n語"_s << CodeMarks() << true << u"日本\n語"_s.toUtf8() << -1 << 0;
  // Each of the three kinds of break counts as one and is written as CR LF.
  QTest::newRow("CR LF, lone CR and CR LF in the text too")
      << u"a\nb\rc\r\nd"_s << CodeMarks() << false << QByteArray("a\r\nb\r\nc\r\nd") << -1 << 0;
  QTest::newRow("a two-code character's mark: the character")
      << u"≒"_s << CodeMarks{{0, 0x8790}} << true << u"≒"_s.toUtf8() << -1 << 0;
  QTest::newRow("an escape without its mark: the character")
      << u"\uF7FF"_s << CodeMarks() << true << QByteArray("\xEF\x9F\xBF") << -1 << 0;
  QTest::newRow("a raw byte refused")
      << u"a\nb\uF7FFc"_s << CodeMarks{{3, 0xFF}} << true << QByteArray() << 3 << 2;
  QTest::newRow("U+0000 refused") << u"a\n\n"_s + QChar(0) << CodeMarks() << false << QByteArray()
                                  << 3 << 3;
  QTest::newRow("a lone low surrogate refused")
      << u"a"_s + QChar(0xDC00) << CodeMarks() << true << QByteArray() << 1 << 1;
  // The text ends before a second half arrives, so the check must also catch a pair left open at
  // the end.
  QTest::newRow("a high surrogate at the end refused")
      << u"a"_s + QChar(0xD800) << CodeMarks() << true << QByteArray() << 1 << 1;
  // Long enough to be written in several pieces, which end next to a CR LF
  // and inside a surrogate pair.
  const QString longText = u"a\r\n😀日"_s.repeated(60000);
  // One repeat is 6 UTF-16 units and 10 bytes of UTF-8, so the text has 360,000 units and gives
  // 600,000 bytes, or 540,000 with LF.
  QTest::newRow("a long text, CR LF")
      << longText << CodeMarks() << false << u"a\r\n😀日"_s.toUtf8().repeated(60000) << -1 << 0;
  QTest::newRow("a long text, LF")
      << longText << CodeMarks() << true << u"a\n😀日"_s.toUtf8().repeated(60000) << -1 << 0;

  // Markup and Japanese mixed, which is written eight units at a time, with
  // a character of another kind at every place of such a stretch; the
  // bytes are Qt's own encoder's.
  const auto asWritten = [](QString text, bool lf) {
    // CR LF must be replaced before the lone CR, or it would turn into two breaks. CR LF is put
    // back only once all breaks are a plain LF, so none is doubled.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    if (!lf)
      text.replace(u"\n"_s, u"\r\n"_s);
    return text.toUtf8();
  };
  // One-byte and three-byte characters alternate, so a stretch of eight units holds both.
  const QString mixed = u"aあbいcうdえeおfかgきhくiけjこ[[日本]]"_s;
  QString everyKind;
  // The U+ entries sit at the borders where the UTF-8 length changes, 7F to 80 and 7FF to 800, and
  // on both sides of the surrogate range, D7FF and E000.
  const std::pair<const char*, QString> kinds[] = {
      {"two bytes", u"é"_s},   {"a surrogate pair", u"😀"_s}, {"LF", u"\n"_s},
      {"CR LF", u"\r\n"_s},    {"a lone CR", u"\r"_s},       {"a control", u"\u0001"_s},
      {"U+007F", u"\u007F"_s}, {"U+0080", u"\u0080"_s},      {"U+07FF", u"\u07FF"_s},
      {"U+0800", u"\u0800"_s}, {"U+D7FF", u"\uD7FF"_s},      {"U+E000", u"\uE000"_s},
      {"U+FFFF", u"\uFFFF"_s},
  };
  for (const auto& [name, kind] : kinds) {
    QString text;
    // The end is included, so the 26 units give 27 copies, with the character first, between any
    // two units, and last.
    for (qsizetype at = 0; at <= mixed.size(); ++at)
      text += mixed.left(at) + kind + mixed.mid(at);
    everyKind += text;
    QTest::addRow("mixed text with %s at every place", name)
        << text << CodeMarks() << false << asWritten(text, false) << -1 << 0;
  }
  QTest::newRow("mixed text with every kind at every place, LF")
      << everyKind << CodeMarks() << true << asWritten(everyKind, true) << -1 << 0;
}

void TestTextFileFormat::utf8Save() {
  QFETCH(QString, text);
  QFETCH(CodeMarks, marks);
  QFETCH(bool, lf);
  QFETCH(QByteArray, bytes);
  QFETCH(int, badIndex);
  QFETCH(int, badLine);
  const textfile::FileFormat format =
      textfile::FileFormat::utf8(false, lf ? textfile::LineEnds::Lf : textfile::LineEnds::CrLf);
  // References are allowed, yet UTF-8 can hold these characters directly, so the count below stays
  // 0 and refusals still apply.
  const cp932::EncodeResult saved =
      textfile::fromText({text, marks}, format, textfile::Unencodable::Reference);
  QCOMPARE(saved.bytes, bytes);
  QCOMPARE(saved.badIndex, qsizetype(badIndex));
  QCOMPARE(saved.badLine, qsizetype(badLine));
  QCOMPARE(saved.references, qsizetype(0));

  // Save writes the same bytes as they are made, and may stop taking them
  // part-way (a full disk).
  const MarkedText marked{text, marks};
  for (const bool toTheEnd : {true, false}) {
    const textfile::SaveBytes save =
        textfile::saveBytes(marked, format, textfile::Unencodable::Reference);
    // The verdict covers the whole text before the first piece is asked for, so a refused text can
    // be known before anything is written.
    QCOMPARE(save.check.badIndex, qsizetype(badIndex));
    QCOMPARE(save.check.badLine, qsizetype(badLine));
    if (!save.check.ok())
      continue;
    QByteArray written;
    // An empty piece marks the end. In the second round the loop stops once something has been
    // written, and save is destroyed with its remaining pieces not taken.
    for (QByteArrayView piece = save.pieces(); !piece.isEmpty() && (toTheEnd || written.isEmpty());
         piece = save.pieces())
      written += piece;
    if (toTheEnd)
      QCOMPARE(written, bytes);
  }
}

#include "tst_textfileformat.moc"
