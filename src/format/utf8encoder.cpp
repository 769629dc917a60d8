#include "format/utf8encoder.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QM_UTF8_VECTOR
#endif

namespace qm::textfile {

namespace {

// Text units a piece holds: its bytes (three per unit at most) stay in the
// processor's cache between being made and being written.
constexpr qsizetype kPieceUnits = 128 * 1024;

// Text units checkUtf8() looks at in one go.
constexpr qsizetype kCheckBlock = 256;

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Room a piece's buffer has past its bytes: the vector code stores sixteen
// bytes at a time.
constexpr qsizetype kSlack = 16;

// Encodes the units from `from` to at least `until` a unit at a time (a
// surrogate pair or a "\r\n" taken whole, so possibly one unit past `until`,
// never past `limit`); returns the unit after them. `out` moves past the
// bytes.
qsizetype encodeEach(const char16_t* in, qsizetype from, qsizetype until, qsizetype limit,
                     bool crLf, unsigned char*& out) {
  qsizetype i = from;
  for (; i < until; ++i) {
    const char16_t c = in[i];
    // Japanese text is mostly characters of three bytes: tested first.
    if (c >= 0x800) {
      if (!QChar::isSurrogate(c)) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        out += 3;
        continue;
      }
      Q_ASSERT(QChar::isHighSurrogate(c) && i + 1 < limit && QChar::isLowSurrogate(in[i + 1]));
      const char32_t cp = QChar::surrogateToUcs4(c, in[++i]);
      out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      out += 4;
    } else if (c >= 0x80) {
      out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      out += 2;
    } else if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < limit && in[i + 1] == u'\n')
        ++i;
      if (crLf)
        *out++ = '\r';
      *out++ = '\n';
    } else {
      *out++ = static_cast<unsigned char>(c);
    }
  }
  return i;
}

#ifdef QM_UTF8_VECTOR

// Japanese text switches between kana and kanji of three bytes and markup of
// one every few characters, which a unit at a time costs a wrong guess of
// the branch each time. Eight units at once instead: each made into its
// three bytes, or its one, as four-byte words, and the words' bytes that
// count picked out by a byte shuffle (SSSE3, which every x86-64 processor of
// the last fifteen years has; checked at run time all the same).

// For four words whose units are of one byte (bit clear) or three (bit
// set): the shuffle that keeps the bytes that count, and how many.
struct Compaction {
  unsigned char shuffle[16];
  int length;
};

constexpr std::array<Compaction, 16> makeCompactions() {
  std::array<Compaction, 16> table{};
  for (int mask = 0; mask < 16; ++mask) {
    int n = 0;
    for (int word = 0; word < 4; ++word) {
      const int bytes = (mask >> word & 1) ? 3 : 1;
      for (int b = 0; b < bytes; ++b)
        table[size_t(mask)].shuffle[n++] = static_cast<unsigned char>(4 * word + b);
    }
    table[size_t(mask)].length = n;
    for (; n < 16; ++n)
      table[size_t(mask)].shuffle[n] = 0x80; // a zero byte, past the length
  }
  return table;
}

constexpr std::array<Compaction, 16> kCompactions = makeCompactions();

// Encodes runs of eight units that are all of one byte (but line breaks) or
// three bytes, from `from` on, and stops at the first run that is not, or
// when fewer than eight units are left; returns where it stopped. Each run
// writes sixteen bytes for each half, of which the next overwrites what
// does not count: `out` needs room for 16 bytes past the last.
__attribute__((target("ssse3"))) qsizetype encodeRuns(const char16_t* in, qsizetype from,
                                                      qsizetype to, unsigned char*& out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i max1 = _mm_set1_epi16(0x7F);
  const __m128i max2 = _mm_set1_epi16(0x7FF);
  const __m128i lf = _mm_set1_epi16('\n');
  const __m128i cr = _mm_set1_epi16('\r');
  const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
  const __m128i surrogate = _mm_set1_epi16(short(0xD800));
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i lead3 = _mm_set1_epi16(0xE0);
  const __m128i follow = _mm_set1_epi16(0x80);
  qsizetype i = from;
  for (; i + 8 <= to; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i one = _mm_cmpeq_epi16(_mm_subs_epu16(c, max1), zero);
    const __m128i notThree = _mm_cmpeq_epi16(_mm_subs_epu16(c, max2), zero);
    const __m128i lineBreak = _mm_or_si128(_mm_cmpeq_epi16(c, lf), _mm_cmpeq_epi16(c, cr));
    const __m128i halfPair = _mm_cmpeq_epi16(_mm_and_si128(c, surrogateBits), surrogate);
    // Wrong here: a unit of two bytes (not three, nor one), a line break,
    // half of a surrogate pair.
    const __m128i wrong =
        _mm_or_si128(_mm_andnot_si128(one, notThree), _mm_or_si128(lineBreak, halfPair));
    if (_mm_movemask_epi8(wrong) != 0)
      break;
    const __m128i lead =
        _mm_or_si128(_mm_and_si128(notThree, c),
                     _mm_andnot_si128(notThree, _mm_or_si128(lead3, _mm_srli_epi16(c, 12))));
    const __m128i second = _mm_or_si128(follow, _mm_and_si128(_mm_srli_epi16(c, 6), low6));
    const __m128i third = _mm_or_si128(follow, _mm_and_si128(c, low6));
    const __m128i firstTwo = _mm_or_si128(lead, _mm_slli_epi16(second, 8));
    const int threes = ~_mm_movemask_epi8(_mm_packs_epi16(notThree, notThree)) & 0xFF;
    const Compaction& low = kCompactions[size_t(threes & 15)];
    const Compaction& high = kCompactions[size_t(threes >> 4)];
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_shuffle_epi8(_mm_unpacklo_epi16(firstTwo, third),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(low.shuffle))));
    out += low.length;
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_shuffle_epi8(_mm_unpackhi_epi16(firstTwo, third),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(high.shuffle))));
    out += high.length;
  }
  return i;
}

bool canEncodeRuns() {
  static const bool can = __builtin_cpu_supports("ssse3");
  return can;
}

#endif

// Encodes in[from, to) to `out`, which has room for three bytes a unit and
// kSlack more, and returns where the bytes end. The text has passed
// checkUtf8(), and `to` splits no surrogate pair. A "\r" that ends the
// range with "\n" after it is the caller's to avoid too (it would make two
// line ends).
unsigned char* encodeUnits(const char16_t* in, qsizetype from, qsizetype to, bool crLf,
                           unsigned char* out) {
  qsizetype i = from;
#ifdef QM_UTF8_VECTOR
  if (canEncodeRuns()) {
    for (;;) {
      i = encodeRuns(in, i, to, out);
      if (i + 8 > to)
        break;
      // A run with something else in it, a unit at a time.
      i = encodeEach(in, i, i + 8, to, crLf, out);
    }
  }
#endif
  encodeEach(in, i, to, to, crLf, out);
  return out;
}

} // namespace

cp932::EncodeResult checkUtf8(QStringView text, const CodeMarks& marks) {
  const char16_t* const in = text.utf16();
  const qsizetype n = text.size();
  // Only raw bytes are refused; a mark on an ASCII character is none.
  const auto rawByte = std::find_if(marks.begin(), marks.end(), [&](const CodeMark& m) {
    return m.code < 0x100 && m.index < n && in[m.index] >= 0x80 &&
           cp932::markFits(in[m.index], m.code);
  });
  qsizetype bad = rawByte == marks.end() ? n : rawByte->index;
  // Most texts have neither a zero nor a surrogate: blocks without one are
  // passed over by a loop the compiler makes vector code of.
  qsizetype i = 0;
  for (; i + kCheckBlock <= bad; i += kCheckBlock) {
    unsigned suspect = 0;
    for (qsizetype j = i; j < i + kCheckBlock; ++j)
      suspect |= unsigned(in[j] == 0) | unsigned((in[j] & 0xF800) == 0xD800);
    if (suspect)
      break;
  }
  for (; i < bad; ++i) {
    const char16_t c = in[i];
    if (c == 0) {
      bad = i;
    } else if (QChar::isSurrogate(c)) {
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
        ++i;
      else
        bad = i;
    }
  }
  cp932::EncodeResult result;
  if (bad == n)
    return result;
  result.badIndex = bad;
  const char16_t c = in[bad];
  result.badChar = c;
  // A line break is "\n", or a lone "\r", as the encoding writes them.
  result.badLine = 1;
  for (qsizetype i = 0; i < bad; ++i) {
    if (in[i] == u'\n' || (in[i] == u'\r' && (i + 1 == n || in[i + 1] != u'\n')))
      ++result.badLine;
  }
  return result;
}

Utf8Pieces::Utf8Pieces(QStringView text, const FileFormat& format)
    : m_text(text), m_format(format) {
  for (QByteArray& buffer : m_buffers)
    buffer = QByteArray(3 * std::min(kPieceUnits + 1, text.size()) +
                            qsizetype(sizeof kByteOrderMark) + kSlack,
                        Qt::Uninitialized);
}

QByteArrayView Utf8Pieces::next() {
  const char16_t* const in = m_text.utf16();
  const qsizetype n = m_text.size();
  QByteArray& buffer = m_buffers[m_turn];
  m_turn = 1 - m_turn;
  auto* const begin = reinterpret_cast<unsigned char*>(buffer.data());
  unsigned char* out = begin;
  if (!m_started && m_format.byteOrderMark)
    out = std::copy(std::begin(kByteOrderMark), std::end(kByteOrderMark), out);
  m_started = true;
  qsizetype to = std::min(n, m_done + kPieceUnits);
  // A surrogate pair, or a "\r\n" (one line end), stays in one piece.
  if (to < n && (QChar::isHighSurrogate(in[to - 1]) || in[to - 1] == u'\r'))
    ++to;
  out = encodeUnits(in, m_done, to, m_format.lineEnds == LineEnds::CrLf, out);
  m_done = to;
  return QByteArrayView(buffer.constData(), out - begin);
}

cp932::EncodeResult encodeUtf8(QStringView text, const CodeMarks& marks, const FileFormat& format) {
  cp932::EncodeResult result = checkUtf8(text, marks);
  if (!result.ok())
    return result;
  Utf8Pieces pieces(text, format);
  for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
    result.bytes.append(piece);
  return result;
}

} // namespace qm::textfile
