#include "format/textdecoder.h"
#include "format/textfileformat.h"
#include "support/bytes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qm;
using namespace Qt::StringLiterals;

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
};

// The decoder's text of `raw` fed in pieces cut at `cuts`.
static QString decodeInPieces(const QByteArray& raw, const QList<qsizetype>& cuts) {
  textfile::Decoder decoder(raw.size());
  qsizetype from = 0;
  for (qsizetype cut : cuts) {
    decoder.feed(QByteArrayView(raw).sliced(from, cut - from));
    from = cut;
  }
  decoder.feed(QByteArrayView(raw).sliced(from));
  return decoder.finish();
}

void TestTextFileFormat::load_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<QByteArray>("normalized");
  QTest::addColumn<QString>("text");

  QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
  QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n")
                               << u"a\nb\n"_s;
  QTest::newRow("mixed CR, LF, CR LF and LF CR")
      << QByteArray("a\rb\nc\r\nd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne")
      << u"a\nb\nc\nd\n\ne"_s;
  QTest::newRow("CR before CR LF") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n") << u"\n\n"_s;
  QTest::newRow("lone LF at end") << QByteArray("a\n") << QByteArray("a\r\n") << u"a\n"_s;
  QTest::newRow("lone CR at end") << QByteArray("a\r") << QByteArray("a\r\n") << u"a\n"_s;
  QTest::newRow("lead byte followed by CR")
      << bytes({0x81, 0x0D, 0x41}) << bytes({0x81, 0x0D, 0x41}) << esc(0x81) + esc(0x0D) + u"A"_s;
  QTest::newRow("lead byte followed by LF")
      << bytes({0x81, 0x0A}) << bytes({0x81, 0x0A}) << esc(0x81) + esc(0x0A);
  QTest::newRow("lead byte followed by CR LF: the LF is lone")
      << bytes({0x81, 0x0D, 0x0A}) << bytes({0x81, 0x0D, 0x0D, 0x0A})
      << esc(0x81) + esc(0x0D) + u"\n"_s;
  QTest::newRow("pairs counted from the start, not from the byte before")
      << bytes({0x81, 0x81, 0x0A}) << bytes({0x81, 0x81, 0x0D, 0x0A})
      << u"\uFF1D\n"_s; // 81 81 is one character
  QTest::newRow("odd run of lead-range bytes: the LF completes a pair")
      << bytes({0x41, 0x81, 0x81, 0x81, 0x0A}) << bytes({0x41, 0x81, 0x81, 0x81, 0x0A})
      << u"A\uFF1D"_s + esc(0x81) + esc(0x0A);
  QTest::newRow("second byte in lead range ends a pair") // 88 9F is one kanji
      << bytes({0x88, 0x9F, 0x0A}) << bytes({0x88, 0x9F, 0x0D, 0x0A}) << u"亜\n"_s;
  QTest::newRow("kanji between line breaks")
      << bytes({0x0A, 0x8A, 0xBF, 0x0D}) << bytes({0x0D, 0x0A, 0x8A, 0xBF, 0x0D, 0x0A})
      << u"\n漢\n"_s;
  QTest::newRow("zero byte ends the text")
      << QByteArray("ab\0c\nd", 6) << QByteArray("ab") << u"ab"_s;
  QTest::newRow("zero byte after a lead byte ends the text")
      << bytes({0x41, 0x81, 0x00, 0x42}) << bytes({0x41, 0x81}) << u"A"_s + esc(0x81);
  QTest::newRow("zero byte first") << QByteArray("\0ab", 3) << QByteArray() << QString();
  QTest::newRow("bytes that are no character")
      << bytes({0x80, 0xA0, 0x0A, 0xFD, 0xFE, 0xFF})
      << bytes({0x80, 0xA0, 0x0D, 0x0A, 0xFD, 0xFE, 0xFF})
      << esc(0x80) + esc(0xA0) + u"\n"_s + esc(0xFD) + esc(0xFE) + esc(0xFF);
  QTest::newRow("lead byte at end")
      << bytes({0x0A, 0x82}) << bytes({0x0D, 0x0A, 0x82}) << u"\n"_s + esc(0x82);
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
  QCOMPARE(textfile::normalize(normalized), normalized);
  QCOMPARE(textfile::toText(normalized), text);
  // Read a piece at a time, cut anywhere once, or byte by byte.
  QCOMPARE(decodeInPieces(raw, {}), text);
  for (qsizetype cut = 0; cut <= raw.size(); ++cut)
    QCOMPARE(decodeInPieces(raw, {cut}), text);
  QList<qsizetype> everyByte;
  for (qsizetype cut = 1; cut < raw.size(); ++cut)
    everyByte.append(cut);
  QCOMPARE(decodeInPieces(raw, everyByte), text);
  const cp932::EncodeResult saved = textfile::fromText(text);
  QCOMPARE(saved.badIndex, qsizetype(-1));
  QCOMPARE(saved.bytes, normalized);
}

// Random bytes rich in line breaks, lead bytes and zeros, cut at random:
// the decoder gives what normalising and decoding the whole gives.
void TestTextFileFormat::decoderAgreesWithNormalizeAndToText() {
  QRandomGenerator random(932);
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
    for (qsizetype at = 0; at < raw.size(); at += 1 + random.bounded(5))
      cuts.append(at);
    QCOMPARE(decodeInPieces(raw, cuts), textfile::toText(textfile::normalize(raw)));
  }
}

void TestTextFileFormat::save_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("expected");

  QTest::newRow("empty") << QString() << QByteArray();
  QTest::newRow("newline becomes CR LF") << u"a\nb"_s << QByteArray("a\r\nb");
  QTest::newRow("newline only") << u"\n"_s << QByteArray("\r\n");
  QTest::newRow("no line break added at end") << u"a"_s << QByteArray("a");
  QTest::newRow("lone CR becomes CR LF") << u"a\rb\r"_s << QByteArray("a\r\nb\r\n");
  QTest::newRow("CR LF in text is one line break") << u"a\r\nb"_s << QByteArray("a\r\nb");
  QTest::newRow("escaped CR and LF stay raw bytes")
      << esc(0x0D) + esc(0x0A) + u"\n"_s << QByteArray("\r\n\r\n");
  QTest::newRow("kanji and line breaks")
      << u"画像\n\n"_s << bytes({0x89, 0xE6, 0x91, 0x9C, 0x0D, 0x0A, 0x0D, 0x0A});
}

void TestTextFileFormat::save() {
  QFETCH(QString, text);
  QFETCH(QByteArray, expected);

  const cp932::EncodeResult r = textfile::fromText(text);
  QCOMPARE(r.badIndex, qsizetype(-1));
  QCOMPARE(r.bytes, expected);
}

void TestTextFileFormat::saveReportsIndexIntoText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qsizetype>("badIndex");
  QTest::addColumn<char32_t>("badChar");

  QTest::newRow("emoji on the second line")
      << u"abc\n\U0001F600"_s << qsizetype(4) << char32_t(0x1F600);
  QTest::newRow("after line breaks and kanji") << u"\n\n漢é"_s << qsizetype(3) << char32_t(0xE9);
}

void TestTextFileFormat::saveReportsIndexIntoText() {
  QFETCH(QString, text);
  QFETCH(qsizetype, badIndex);
  QFETCH(char32_t, badChar);

  const cp932::EncodeResult r = textfile::fromText(text);
  QCOMPARE(r.badIndex, badIndex);
  QCOMPARE(r.badChar, badChar);
  QCOMPARE(r.bytes, QByteArray());
}

QTEST_GUILESS_MAIN(TestTextFileFormat)
#include "tst_textfileformat.moc"
