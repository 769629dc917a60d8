/*
 * Checks the CP932 codec in both directions. cp932::decode() turns bytes into UTF-16 text plus
 * marks, which record at an index the code that the character alone would not give back;
 * cp932::encode() takes both and must return the same bytes, or report the first character it
 * cannot write. Bytes that form no character become escape characters in the private use area,
 * whose marks are needed to write them again. Tables cover chosen cases, and a last test runs
 * through all one-byte and two-byte inputs.
 */
#include "format/cp932.h"
#include "support/bytes.h"

#include <QHash>
#include <QList>
#include <QTest>

using namespace qm;
using namespace Qt::StringLiterals;

class TestCp932 : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void roundTrip_data();
  void roundTrip();
  void twoCodeCharacters_data();
  void twoCodeCharacters();
  void marksThatDoNotFit_data();
  void marksThatDoNotFit();
  void bestFitCharactersEncode_data();
  void bestFitCharactersEncode();
  void imageLinkPrefix();
  void unencodableIsReported_data();
  void unencodableIsReported();
  void byteWidth_data();
  void byteWidth();
  void everyShortSequenceRoundTrips();
};

void TestCp932::roundTrip_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<QString>("text");
  // Marks are written as index=code in hexadecimal: "1=82" is byte 82 at text index 1, "0=8790" a
  // two-byte code at index 0. The index counts characters of the text, not bytes.
  QTest::addColumn<QString>("marks");

  QTest::newRow("empty") << QByteArray() << QString() << u""_s;
  QTest::newRow("ascii with backslash and tilde") << QByteArray("a\\b~c") << u"a\\b~c"_s << u""_s;
  QTest::newRow("hiragana and katakana") << bytes({0x82, 0xA0, 0x83, 0x41}) << u"あア"_s << u""_s;
  QTest::newRow("kanji") << bytes({0x8A, 0xBF, 0x8E, 0x9A}) << u"漢字"_s << u""_s;
  QTest::newRow("half-width katakana") << bytes({0xB1, 0xDF}) << u"ｱﾟ"_s << u""_s;
  QTest::newRow("NEC special row") << bytes({0x87, 0x40, 0x87, 0x82}) << u"①№"_s << u""_s;
  QTest::newRow("IBM extension") << bytes({0xFA, 0x40, 0xFB, 0xFC}) << u"ⅰ\u9AD9"_s << u""_s;
  // The ends of the area: ten lead bytes F0 to F9 with 188 trail bytes each make 1880 characters,
  // U+E000 to U+E757. The escapes, from U+F700 up, lie beyond them.
  QTest::newRow("user-defined area")
      << bytes({0xF0, 0x40, 0xF9, 0xFC}) << u"\uE000\uE757"_s << u""_s;
  QTest::newRow("bytes that are no character")
      << bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF})
      << esc(0x80) + esc(0xA0) + esc(0xFD) + esc(0xFE) + esc(0xFF) << u"0=80 1=A0 2=FD 3=FE 4=FF"_s;
  // The 20 would be a space by itself, but as the second half of a failed pair it is escaped and
  // marked too; decoding goes on with the "A".
  QTest::newRow("lead byte with invalid trail, both escaped")
      << bytes({0x81, 0x20, 0x41}) << esc(0x81) + esc(0x20) + u"A"_s << u"0=81 1=20"_s;
  // Both bytes are used up as one failed pair. Were only the first escaped, the second 85 would be
  // tried with 82, and the あ that follows would be lost.
  QTest::newRow("two lead bytes that are no character pair strictly")
      << bytes({0x85, 0x85, 0x82, 0xA0}) << esc(0x85) + esc(0x85) + u"あ"_s << u"0=85 1=85"_s;
  QTest::newRow("lead byte at end") << bytes({0x41, 0x82}) << u"A"_s + esc(0x82) << u"1=82"_s;
  // The CR becomes an escape, so the text has no line end here; the LF case below is alike.
  QTest::newRow("lead byte followed by CR")
      << bytes({0x81, 0x0D}) << esc(0x81) + esc(0x0D) << u"0=81 1=0D"_s;
  QTest::newRow("lead byte followed by LF")
      << bytes({0x81, 0x0A}) << esc(0x81) + esc(0x0A) << u"0=81 1=0A"_s;
  QTest::newRow("CR LF stays two characters") << QByteArray("\r\n") << u"\r\n"_s << u""_s;
  QTest::newRow("control bytes map to themselves, but the zero byte is no character")
      << bytes({0x00, 0x1A, 0x1C, 0x7F}) << esc(0x00) + u"\x1A\x1C\x7F"_s << u"0=00"_s;
  // Characters with two codes keep the one they were read from.
  QTest::newRow("NEC row 13 ≒ and its JIS X 0208 twin")
      << bytes({0x87, 0x90, 0x81, 0xE0}) << u"≒≒"_s << u"0=8790"_s;
  QTest::newRow("IBM Ⅰ and its NEC row 13 twin")
      << bytes({0xFA, 0x4A, 0x87, 0x54}) << u"ⅠⅠ"_s << u"0=FA4A"_s;
  QTest::newRow("NEC-selected IBM 纊 and its IBM twin")
      << bytes({0xED, 0x40, 0xFA, 0x5C}) << u"纊纊"_s << u"0=ED40"_s;
  // Of the three codes 81CA is the preferred one, so the third character carries no mark while the
  // first two do.
  QTest::newRow("￢ from all three codes")
      << bytes({0xEE, 0xF9, 0xFA, 0x54, 0x81, 0xCA}) << u"￢￢￢"_s << u"0=EEF9 1=FA54"_s;
  // Without their marks these four would be written as 81E0, FA5C, FA40 and 8754, the preferred
  // codes listed in twoCodeCharacters_data().
  QTest::newRow("the codes a save used to rewrite")
      << bytes({0x87, 0x90, 0xED, 0x40, 0xEE, 0xEF, 0xFA, 0x4A}) << u"≒纊ⅰⅠ"_s
      << u"0=8790 1=ED40 2=EEEF 3=FA4A"_s;
}

void TestCp932::roundTrip() {
  QFETCH(QByteArray, raw);
  QFETCH(QString, text);
  QFETCH(QString, marks);

  const MarkedText decoded = cp932::decode(raw);
  QCOMPARE(decoded.text, text);
  QCOMPARE(marksOf(decoded.marks), marks);
  const cp932::EncodeResult encoded = cp932::encode(decoded.text, decoded.marks);
  // badIndex is -1 on success; checking it first tells a refused character from wrong bytes.
  QCOMPARE(encoded.badIndex, qsizetype(-1));
  QCOMPARE(encoded.bytes, raw);
}

// Either code reads as the same character; unmarked, as typed, it takes the
// preferred code, and marked, the code of its mark.
void TestCp932::twoCodeCharacters_data() {
  QTest::addColumn<QByteArray>("other");
  QTest::addColumn<QByteArray>("preferred");

  QTest::newRow("NEC row 13 ≒ -> JIS X 0208") << bytes({0x87, 0x90}) << bytes({0x81, 0xE0});
  QTest::newRow("IBM Ⅰ -> NEC row 13") << bytes({0xFA, 0x4A}) << bytes({0x87, 0x54});
  QTest::newRow("NEC-selected IBM 纊 -> IBM") << bytes({0xED, 0x40}) << bytes({0xFA, 0x5C});
  QTest::newRow("NEC-selected IBM ⅰ -> IBM") << bytes({0xEE, 0xEF}) << bytes({0xFA, 0x40});
}

void TestCp932::twoCodeCharacters() {
  QFETCH(QByteArray, other);
  QFETCH(QByteArray, preferred);

  const MarkedText fromOther = cp932::decode(other);
  const MarkedText fromPreferred = cp932::decode(preferred);
  QCOMPARE(fromOther.text, fromPreferred.text);
  QCOMPARE(fromPreferred.marks.size(), size_t(0));
  // The same text is encoded twice, and the mark alone makes the difference: ≒ read from 8790 is
  // written as 81E0 without it and as 8790 with it.
  QCOMPARE(cp932::encode(fromOther.text).bytes, preferred);
  QCOMPARE(cp932::encode(fromOther.text, fromOther.marks).bytes, other);
  // char may be signed, so without the casts a byte such as 87 would turn negative and spoil the
  // code; with them 87 and 90 give 8790.
  const quint16 code = quint16(uchar(other[0]) << 8 | uchar(other[1]));
  QVERIFY(cp932::markFits(fromOther.text[0].unicode(), code));
}

// A mark counts only on the character it fits; on any other it is no mark,
// and the character is encoded as if it had none.
void TestCp932::marksThatDoNotFit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("marks");
  QTest::addColumn<QByteArray>("expected"); // empty: refused at index 0

  // esc(0x0A) is U+F70A; with the mark 0A it is written as the single byte 0A, and in the next two
  // rows, with no mark or that of 0D, it is refused.
  QTest::newRow("escape with the mark of its byte") << esc(0x0A) << u"0=0A"_s << QByteArray("\n");
  QTest::newRow("escape without a mark") << esc(0x0A) << u""_s << QByteArray();
  QTest::newRow("escape with the mark of another byte") << esc(0x0A) << u"0=0D"_s << QByteArray();
  QTest::newRow("escape with the mark of a two-code character")
      << esc(0x81) << u"0=ED40"_s << QByteArray();
  QTest::newRow("a letter with the mark of its own byte") << u"a"_s << u"0=61"_s << QByteArray("a");
  QTest::newRow("纊 with the other code of ≒") << u"纊"_s << u"0=8790"_s << bytes({0xFA, 0x5C});
  QTest::newRow("纊 with its preferred code as mark")
      << u"纊"_s << u"0=FA5C"_s << bytes({0xFA, 0x5C});
  // The text has one character, so a mark at index 1 belongs to nothing and is passed over.
  QTest::newRow("mark past the end") << u"纊"_s << u"1=ED40"_s << bytes({0xFA, 0x5C});
  // The zero byte is represented by its escape, not by U+0000, so even a matching mark does not
  // make this character writable. The suffix takes the length from the literal, so the string has
  // one character and is not empty.
  QTest::newRow("U+0000 with the mark of the zero byte") << u"\0"_s << u"0=00"_s << QByteArray();
}

void TestCp932::marksThatDoNotFit() {
  QFETCH(QString, text);
  QFETCH(QString, marks);
  QFETCH(QByteArray, expected);

  const cp932::EncodeResult r = cp932::encode(text, marksFrom(marks));
  QCOMPARE(r.bytes, expected);
  // An empty expectation covers both results at once: no bytes, and a refusal at index 0. It works
  // because no row expects a successful empty output.
  QCOMPARE(r.badIndex, expected.isEmpty() ? qsizetype(0) : qsizetype(-1));
}

// Characters an input method on Linux produces for keys whose CP932 code
// decodes to a different character; they must save, not be refused.
void TestCp932::bestFitCharactersEncode_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("expected");

  QTest::newRow("wave dash") << u"\u301C"_s << bytes({0x81, 0x60});
  QTest::newRow("minus sign") << u"\u2212"_s << bytes({0x81, 0x7C});
  QTest::newRow("em dash") << u"\u2014"_s << bytes({0x81, 0x5C});
  QTest::newRow("double vertical line") << u"\u2016"_s << bytes({0x81, 0x61});
  QTest::newRow("cent, pound, not")
      << u"\u00A2\u00A3\u00AC"_s << bytes({0x81, 0x91, 0x81, 0x92, 0x81, 0xCA});
  // The byte 5C reads back as a backslash, so this mapping goes one way, and the test below does
  // not decode its result again.
  QTest::newRow("yen sign as single byte") << u"\u00A5"_s << QByteArray("\\");
}

void TestCp932::bestFitCharactersEncode() {
  QFETCH(QString, text);
  QFETCH(QByteArray, expected);

  QCOMPARE(cp932::encode(text).bytes, expected);
}

void TestCp932::imageLinkPrefix() {
  QCOMPARE(cp932::encode(u"[[画像:").bytes, bytes({0x5B, 0x5B, 0x89, 0xE6, 0x91, 0x9C, 0x3A}));
}

void TestCp932::unencodableIsReported_data() {
  QTest::addColumn<QString>("text");
  // The index counts UTF-16 units, while badChar is a whole code point: the emoji after "ab" is
  // reported at 2 as U+1F600, not as its first surrogate.
  QTest::addColumn<qsizetype>("badIndex");
  QTest::addColumn<char32_t>("badChar");

  QTest::newRow("emoji as surrogate pair")
      << u"ab\U0001F600c"_s << qsizetype(2) << char32_t(0x1F600);
  QTest::newRow("e acute after kanji") << u"漢é"_s << qsizetype(1) << char32_t(0xE9);
  QTest::newRow("hangul first") << u"가a"_s << qsizetype(0) << char32_t(0xAC00);
  QTest::newRow("first of several") << u"aé가"_s << qsizetype(1) << char32_t(0xE9);
  QTest::newRow("lone high surrogate at end")
      << u"a"_s + QChar(0xD83D) << qsizetype(1) << char32_t(0xD83D);
  QTest::newRow("lone low surrogate")
      << u"a"_s + QChar(0xDE00) + u"b"_s << qsizetype(1) << char32_t(0xDE00);
  // A high surrogate may join only with a low one, so it is reported alone and the letter is not
  // drawn into it.
  QTest::newRow("high surrogate before a plain letter")
      << QString(QChar(0xD83D)) + u"b"_s << qsizetype(0) << char32_t(0xD83D);
  QTest::newRow("U+0000") << u"a\0b"_s << qsizetype(1) << char32_t(0);
  QTest::newRow("escape of LF without its mark")
      << u"a"_s + esc(0x0A) << qsizetype(1) << char32_t(0xF70A);
  QTest::newRow("escape of a lead byte without its mark")
      << esc(0x81) + u"a"_s << qsizetype(0) << char32_t(0xF781);
}

void TestCp932::unencodableIsReported() {
  QFETCH(QString, text);
  QFETCH(qsizetype, badIndex);
  QFETCH(char32_t, badChar);

  const cp932::EncodeResult r = cp932::encode(text);
  QVERIFY(!r.ok());
  QCOMPARE(r.badIndex, badIndex);
  QCOMPARE(r.badChar, badChar);
  // After a failure there is no partial output: for "ab" and an emoji, not even the bytes of "ab"
  // are returned.
  QCOMPARE(r.bytes, QByteArray());
}

void TestCp932::byteWidth_data() {
  QTest::addColumn<char16_t>("unit");
  QTest::addColumn<int>("width");

  QTest::newRow("ascii") << char16_t(u'A') << 1;
  QTest::newRow("control") << char16_t(0x1A) << 1;
  QTest::newRow("half-width katakana") << char16_t(u'ｱ') << 1;
  // An escape stands for one byte of the file, so its width is 1 even where that byte is a lead
  // byte.
  QTest::newRow("escape of a lead byte") << char16_t(cp932::kEscapeBase + 0x81) << 1;
  QTest::newRow("yen sign, single-byte best fit") << char16_t(0x00A5) << 1;
  QTest::newRow("kanji") << char16_t(u'漢') << 2;
  QTest::newRow("wave dash, double-byte best fit") << char16_t(0x301C) << 2;
  // A character with no CP932 code still needs a width, and 2 is expected for it.
  QTest::newRow("unencodable e acute") << char16_t(0xE9) << 2;
  // Each half of a surrogate pair counts 1, so the pair is 2 wide, like a kanji.
  QTest::newRow("high surrogate") << char16_t(0xD83D) << 1;
  QTest::newRow("low surrogate") << char16_t(0xDE00) << 1;
}

void TestCp932::byteWidth() {
  QFETCH(char16_t, unit);
  QFETCH(int, width);

  QCOMPARE(cp932::byteWidth(unit), width);
}

// Every byte and every byte pair survives decode and encode unchanged, the
// codes that share their character with another code included, and a mark
// never changes a character's width. The two-code characters are all there.
void TestCp932::everyShortSequenceRoundTrips() {
  // 256 single bytes and 65536 pairs make 65792 inputs.
  QList<QByteArray> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.append(QByteArray(1, static_cast<char>(a)));
  }
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      inputs.append(bytes({static_cast<unsigned char>(a), static_cast<unsigned char>(b)}));
    }
  }

  QHash<char16_t, int> codesOf; // double-byte characters, by how many codes
  int marked = 0;
  for (const QByteArray& in : std::as_const(inputs)) {
    const MarkedText decoded = cp932::decode(in);
    const cp932::EncodeResult r = cp932::encode(decoded.text, decoded.marks);
    QVERIFY2(r.ok(), in.toHex().constData());
    QCOMPARE(r.bytes, in);
    // The widths must add up to the number of bytes read: 8790 gives one character of width 2, and
    // the failed pair 81 20 two escapes of width 1.
    qsizetype width = 0;
    for (QChar c : decoded.text)
      width += cp932::byteWidth(c.unicode());
    QCOMPARE(width, in.size());
    // Two bytes that became one character are a double-byte code; two single-byte characters or
    // two escapes give a text of length 2 and are not counted.
    if (in.size() == 2 && decoded.text.size() == 1) {
      ++codesOf[decoded.text[0].unicode()];
      marked += decoded.marks.empty() ? 0 : 1;
    }
  }
  int twoCodeCharacters = 0;
  int otherCodes = 0;
  for (int codes : std::as_const(codesOf)) {
    twoCodeCharacters += codes > 1 ? 1 : 0;
    // A character with n codes has n - 1 besides its preferred one: 2 for ￢, which has three, and
    // 0 for one with a single code.
    otherCodes += codes - 1;
  }
  // The NEC row 13 twins, the IBM twins of NEC row 13 and the NEC-selected
  // IBM extensions.
  QVERIFY2(twoCodeCharacters > 380, qPrintable(QString::number(twoCodeCharacters)));
  // The totals agree when each character has one unmarked code and a mark on all its others; a
  // mark on a preferred code as well would make the first number larger.
  QCOMPARE(marked, otherCodes);
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
