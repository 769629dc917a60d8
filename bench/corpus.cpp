/*
 * Builds the benchmark's article text by drawing random pieces. The vocabulary is encoded to CP932
 * once and kept, so making a line is mere joining of bytes. Lines are added until the next one
 * would exceed the requested size. Both public functions share this loop and differ only in
 * whether each line gets a CR LF.
 */
#include "corpus.h"

#include "barecodec.h"

#include <cstdint>
#include <QString>
#include <vector>

namespace bench {

namespace {

const char* const kWords[] = {
    "日本",     "東京都",   "歴史",   "地理",     "経済",     "文化",      "鉄道", "駅",
    "市町村",   "人口",     "面積",   "気候",     "産業",     "観光",      "教育", "大学",
    "高等学校", "神社",     "寺院",   "城",       "川",       "山",        "湖",   "港",
    "空港",     "高速道路", "国道",   "県道",     "明治時代", "江戸時代",  "昭和", "平成",
    "令和",     "戦国時代", "藩",     "政治家",   "作家",     "音楽家",    "野球", "サッカー",
    "相撲",     "祭り",     "名物",   "温泉",     "ラーメン", "そば",      "ｶﾀｶﾅ", "は",
    "が",       "の",       "に",     "を",       "と",       "で",        "から", "まで",
    "である",   "とされる", "により", "において", "として",   "Wikipedia", "km",
};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// xorshift32: the same sequence on every machine.
class Random {
public:
  // A state of zero would yield zero for ever, but these steps never turn a nonzero state into
  // zero, so a nonzero seed is enough.
  std::uint32_t next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  // Gives 0 to n - 1; n must be positive.
  int below(int n) { return int(next() % std::uint32_t(n)); }

private:
  std::uint32_t m_state = 0x9E3779B9u;
};

struct Pieces {
  std::vector<QByteArray> words;
  QByteArray comma, stop, year, crlf;
  // Encoding here keeps line() free of iconv calls, each of which would open and close a
  // converter.
  Pieces() {
    for (const char* word : kWords)
      words.push_back(encodeCp932Raw(QString::fromUtf8(word)));
    comma = encodeCp932Raw(u"、");
    stop = encodeCp932Raw(u"。");
    year = encodeCp932Raw(u"年");
    crlf = "\r\n";
  }
  const QByteArray& word(Random& random) const { return words[size_t(random.below(kWordCount))]; }
};

// Built on the first call and shared by every later one.
const Pieces& pieces() {
  static const Pieces p;
  return p;
}

// One line of text, without its line break.
QByteArray line(Random& random) {
  const Pieces& p = pieces();
  QByteArray out;
  // The limits are cumulative, so their order matters: 0 to 3 gives a heading, 4 to 6 an empty
  // line, 7 and 8 a template, and the remaining 91 values running text.
  const int kind = random.below(100);
  if (kind < 4) {
    const QByteArray marks(2 + random.below(2), '=');
    return marks + ' ' + p.word(random) + p.word(random) + ' ' + marks;
  }
  if (kind < 7)
    return QByteArray();
  if (kind < 9)
    return "{{" + p.word(random) + "|date=" + QByteArray::number(1990 + random.below(35)) + p.year +
           "}}";
  // Counts bytes, not characters, and is tested before each piece, so the last piece may carry the
  // line past 74. The full stop adds two more.
  while (out.size() < 74) {
    const int piece = random.below(100);
    if (piece < 60)
      out += p.word(random);
    else if (piece < 75)
      out += "[[" + p.word(random) + "]]";
    else if (piece < 83)
      out += "'''" + p.word(random) + "'''";
    else if (piece < 88)
      out += "{{lang|en|" + p.word(random) + "}}";
    else if (piece < 95)
      out += QByteArray::number(1600 + random.below(425)) + p.year;
    else
      out += p.comma;
  }
  return out + p.stop;
}

QByteArray generate(qint64 bytes, bool lineBreaks) {
  Random random;
  QByteArray out;
  out.reserve(bytes);
  for (;;) {
    QByteArray next = line(random);
    if (lineBreaks)
      next += pieces().crlf;
    // A line that does not fit is dropped whole, so a two-byte character is never cut. A line that
    // fits exactly is kept.
    if (out.size() + next.size() > bytes)
      break;
    out += next;
  }
  return out;
}

} // namespace

QByteArray articleBytes(qint64 bytes) {
  return generate(bytes, true);
}

QByteArray singleLineBytes(qint64 bytes) {
  return generate(bytes, false);
}

} // namespace bench
