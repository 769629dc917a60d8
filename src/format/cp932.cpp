#include "format/cp932.h"

#include "format/cp932convert.h"
#include "format/cp932tables.h"

namespace qm::cp932 {
namespace detail {
namespace {

QString decodeLoop(QByteArrayView bytes) {
  const DecodeTable& table = decodeTable();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  if (n == 0) {
    return QString();
  }
  // Never more units than bytes.
  QString text(n, Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  char16_t* out = begin;
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = in[i];
    if (!isLeadByte(b)) {
      *out++ = table.single[b];
      ++i;
    } else if (i + 1 < n) {
      // A lead byte takes the next byte whatever it is, as loading does when
      // it looks for line breaks; if the two are no character, both stay raw.
      out = decodePair(table, b, in[i + 1], out);
      i += 2;
    } else {
      *out++ = escape(b); // a lead byte cut off at the end
      ++i;
    }
  }
  trim(text, out - begin);
  return text;
}

// The code point to report for the unencodable unit at `i`.
char32_t badCharAt(QStringView text, qsizetype i) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  return c.unicode();
}

template <bool NewlineToCrLf> EncodeResult encodeLoop(QStringView text) {
  const EncodeTable& table = encodeTable();
  const char16_t* const in = text.utf16();
  const qsizetype n = text.size();
  EncodeResult result;
  if (n == 0) {
    return result;
  }
  // Never more than two bytes per unit, CR LF for "\n" included.
  QByteArray bytes(2 * n, Qt::Uninitialized);
  auto* const begin = reinterpret_cast<unsigned char*>(bytes.data());
  unsigned char* out = begin;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = in[i];
    if (NewlineToCrLf && (c == u'\n' || c == u'\r')) {
      if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n') {
        ++i;
      }
      *out++ = '\r';
      *out++ = '\n';
      continue;
    }
    const std::uint16_t code = table[c];
    if (code >= 0x8100) {
      *out++ = static_cast<unsigned char>(code >> 8);
      *out++ = static_cast<unsigned char>(code);
    } else if (code != 0) {
      *out++ = static_cast<unsigned char>(code);
    } else {
      result.badIndex = i;
      result.badChar = badCharAt(text, i);
      return result;
    }
  }
  trim(bytes, out - begin);
  result.bytes = std::move(bytes);
  return result;
}

} // namespace

EncodeResult encode(QStringView text, bool newlineToCrLf) {
  return newlineToCrLf ? encodeLoop<true>(text) : encodeLoop<false>(text);
}

} // namespace detail

QString decode(QByteArrayView bytes) {
  return detail::decodeLoop(bytes);
}

EncodeResult encode(QStringView text) {
  return detail::encode(text, false);
}

namespace {

inline int widthOfCode(char16_t c, std::uint16_t code) {
  if (code >= 0x8100) {
    return 2;
  }
  if (code != 0) {
    return 1;
  }
  // Not encodable: a surrogate counts one per half, anything else as a
  // double-byte character would.
  return (c >= 0xD800 && c <= 0xDFFF) ? 1 : 2;
}

} // namespace

int byteWidth(char16_t c) {
  return widthOfCode(c, detail::encodeTable()[c]);
}

qint64 byteCount(QStringView text) {
  // An empty text needs no table; the window's empty text areas at start-up
  // must not wait for it to be built.
  if (text.isEmpty()) {
    return 0;
  }
  const detail::EncodeTable& table = detail::encodeTable();
  qint64 n = 0;
  const char16_t* const units = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i) {
    n += widthOfCode(units[i], table[units[i]]);
  }
  return n;
}

} // namespace qm::cp932
