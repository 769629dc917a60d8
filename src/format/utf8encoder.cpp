#include "format/utf8encoder.h"

#include <algorithm>

namespace qm::textfile {

namespace {

// Text units a piece holds: its bytes (three per unit at most) stay in the
// processor's cache between being made and being written.
constexpr qsizetype kPieceUnits = 128 * 1024;

// Text units checkUtf8() looks at in one go.
constexpr qsizetype kCheckBlock = 256;

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Encodes in[from, to) to `out`, which has room for three bytes a unit, and
// returns where the bytes end. The text has passed checkUtf8(), and `to`
// splits no surrogate pair. A "\r" that ends the range with "\n" after it is
// the caller's to avoid too (it would make two line ends).
unsigned char* encodeUnits(const char16_t* in, qsizetype from, qsizetype to, bool crLf,
                           unsigned char* out) {
  for (qsizetype i = from; i < to; ++i) {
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
      Q_ASSERT(QChar::isHighSurrogate(c) && i + 1 < to && QChar::isLowSurrogate(in[i + 1]));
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
      if (c == u'\r' && i + 1 < to && in[i + 1] == u'\n')
        ++i;
      if (crLf)
        *out++ = '\r';
      *out++ = '\n';
    } else {
      *out++ = static_cast<unsigned char>(c);
    }
  }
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
    buffer = QByteArray(3 * std::min(kPieceUnits + 1, text.size()) + 3, Qt::Uninitialized);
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
