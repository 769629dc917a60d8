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
  void duplicateCodeEncodesToPreferred_data();
  void duplicateCodeEncodesToPreferred();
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

  QTest::newRow("empty") << QByteArray() << QString();
  QTest::newRow("ascii with backslash and tilde") << QByteArray("a\\b~c") << u"a\\b~c"_s;
  QTest::newRow("hiragana and katakana") << bytes({0x82, 0xA0, 0x83, 0x41}) << u"あア"_s;
  QTest::newRow("kanji") << bytes({0x8A, 0xBF, 0x8E, 0x9A}) << u"漢字"_s;
  QTest::newRow("half-width katakana") << bytes({0xB1, 0xDF}) << u"ｱﾟ"_s;
  QTest::newRow("NEC special row") << bytes({0x87, 0x40, 0x87, 0x82}) << u"①№"_s;
  QTest::newRow("IBM extension") << bytes({0xFA, 0x40, 0xFB, 0xFC}) << u"ⅰ\u9AD9"_s;
  QTest::newRow("user-defined area") << bytes({0xF0, 0x40, 0xF9, 0xFC}) << u"\uE000\uE757"_s;
  QTest::newRow("bytes that are no character")
      << bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF})
      << esc(0x80) + esc(0xA0) + esc(0xFD) + esc(0xFE) + esc(0xFF);
  QTest::newRow("lead byte with invalid trail, both escaped")
      << bytes({0x81, 0x20, 0x41}) << esc(0x81) + esc(0x20) + u"A"_s;
  QTest::newRow("two lead bytes that are no character pair strictly")
      << bytes({0x85, 0x85, 0x82, 0xA0}) << esc(0x85) + esc(0x85) + u"あ"_s;
  QTest::newRow("lead byte at end") << bytes({0x41, 0x82}) << u"A"_s + esc(0x82);
  QTest::newRow("lead byte followed by CR") << bytes({0x81, 0x0D}) << esc(0x81) + esc(0x0D);
  QTest::newRow("lead byte followed by LF") << bytes({0x81, 0x0A}) << esc(0x81) + esc(0x0A);
  QTest::newRow("CR LF stays two characters") << QByteArray("\r\n") << u"\r\n"_s;
  QTest::newRow("control bytes map to themselves")
      << bytes({0x00, 0x1A, 0x1C, 0x7F}) << QString(QChar(0)) + u"\x1A\x1C\x7F"_s;
}

void TestCp932::roundTrip() {
  QFETCH(QByteArray, raw);
  QFETCH(QString, text);

  const QString decoded = cp932::decode(raw);
  QCOMPARE(decoded, text);
  const cp932::EncodeResult encoded = cp932::encode(decoded);
  QCOMPARE(encoded.badIndex, qsizetype(-1));
  QCOMPARE(encoded.bytes, raw);
}

void TestCp932::duplicateCodeEncodesToPreferred_data() {
  QTest::addColumn<QByteArray>("other");
  QTest::addColumn<QByteArray>("preferred");

  QTest::newRow("NEC row 13 ≒ -> JIS X 0208") << bytes({0x87, 0x90}) << bytes({0x81, 0xE0});
  QTest::newRow("IBM Ⅰ -> NEC row 13") << bytes({0xFA, 0x4A}) << bytes({0x87, 0x54});
  QTest::newRow("NEC-selected IBM 纊 -> IBM") << bytes({0xED, 0x40}) << bytes({0xFA, 0x5C});
  QTest::newRow("NEC-selected IBM ⅰ -> IBM") << bytes({0xEE, 0xEF}) << bytes({0xFA, 0x40});
}

void TestCp932::duplicateCodeEncodesToPreferred() {
  QFETCH(QByteArray, other);
  QFETCH(QByteArray, preferred);

  const QString text = cp932::decode(other);
  QCOMPARE(text, cp932::decode(preferred));
  QCOMPARE(cp932::encode(text).bytes, preferred);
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
  QTest::newRow("high surrogate before a plain letter")
      << QString(QChar(0xD83D)) + u"b"_s << qsizetype(0) << char32_t(0xD83D);
}

void TestCp932::unencodableIsReported() {
  QFETCH(QString, text);
  QFETCH(qsizetype, badIndex);
  QFETCH(char32_t, badChar);

  const cp932::EncodeResult r = cp932::encode(text);
  QVERIFY(!r.ok());
  QCOMPARE(r.badIndex, badIndex);
  QCOMPARE(r.badChar, badChar);
  QCOMPARE(r.bytes, QByteArray());
}

void TestCp932::byteWidth_data() {
  QTest::addColumn<char16_t>("unit");
  QTest::addColumn<int>("width");

  QTest::newRow("ascii") << char16_t(u'A') << 1;
  QTest::newRow("control") << char16_t(0x1A) << 1;
  QTest::newRow("half-width katakana") << char16_t(u'ｱ') << 1;
  QTest::newRow("escape of a lead byte") << char16_t(cp932::kEscapeBase + 0x81) << 1;
  QTest::newRow("yen sign, single-byte best fit") << char16_t(0x00A5) << 1;
  QTest::newRow("kanji") << char16_t(u'漢') << 2;
  QTest::newRow("wave dash, double-byte best fit") << char16_t(0x301C) << 2;
  QTest::newRow("unencodable e acute") << char16_t(0xE9) << 2;
  QTest::newRow("high surrogate") << char16_t(0xD83D) << 1;
  QTest::newRow("low surrogate") << char16_t(0xDE00) << 1;
}

void TestCp932::byteWidth() {
  QFETCH(char16_t, unit);
  QFETCH(int, width);

  QCOMPARE(cp932::byteWidth(unit), width);
}

// Every byte and every byte pair survives decode and encode unchanged, except
// codes that share their character with another code: those come back as one
// and the same code for that character.
void TestCp932::everyShortSequenceRoundTrips() {
  QList<QByteArray> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.append(QByteArray(1, static_cast<char>(a)));
  }
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      inputs.append(bytes({static_cast<unsigned char>(a), static_cast<unsigned char>(b)}));
    }
  }

  // Codes per double-byte character, to tell the shared ones.
  QHash<char16_t, QList<QByteArray>> codesOf;
  for (const QByteArray& in : inputs) {
    const QString text = cp932::decode(in);
    if (in.size() == 2 && text.size() == 1) {
      codesOf[text[0].unicode()].append(in);
    }
  }
  qsizetype shared = 0;
  for (const auto& codes : std::as_const(codesOf)) {
    shared += codes.size() > 1 ? 1 : 0;
  }
  QVERIFY(shared > 0);

  for (const QByteArray& in : std::as_const(inputs)) {
    const QString text = cp932::decode(in);
    const cp932::EncodeResult r = cp932::encode(text);
    QVERIFY2(r.ok(), in.toHex().constData());
    const QList<QByteArray> codes =
        text.size() == 1 ? codesOf.value(text[0].unicode()) : QList<QByteArray>();
    if (codes.size() > 1) {
      QVERIFY2(codes.contains(r.bytes), in.toHex().constData());
      // The preferred code is the same whichever code was read.
      QCOMPARE(r.bytes, cp932::encode(cp932::decode(codes.first())).bytes);
    } else {
      QCOMPARE(r.bytes, in);
    }
  }
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
