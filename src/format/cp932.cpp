#include "format/cp932.h"

#include "format/cp932convert.h"
#include "format/cp932tables.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <QThreadPool>

namespace qm::cp932 {
namespace detail {

char16_t* decodeUnusualPair(const DecodeTable& table, unsigned char lead, unsigned char trail,
                            char16_t* out, MarkSink sink) {
  const char16_t c = table.otherAt(lead, trail);
  if (c != 0) {
    sink.marks->push_back({out - sink.begin, static_cast<quint16>(lead << 8 | trail)});
    *out++ = c;
    return out;
  }
  out = decodeRaw(lead, out, sink);
  return decodeRaw(trail, out, sink);
}

namespace {

MarkedText decodeLoop(QByteArrayView bytes) {
  const DecodeTable& table = decodeTable();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  MarkedText result;
  if (n == 0) {
    return result;
  }
  // Never more units than bytes.
  QString& text = result.text;
  text = QString(n, Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  const MarkSink sink{begin, &result.marks};
  char16_t* out = begin;
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = in[i];
    if (!isLeadByte(b)) {
      out = decodeSingle(table, b, out, sink);
      ++i;
    } else if (i + 1 < n) {
      // A lead byte takes the next byte whatever it is, as loading does when
      // it looks for line breaks; if the two are no character, both stay raw.
      out = decodePair(table, b, in[i + 1], out, sink);
      i += 2;
    } else {
      out = decodeRaw(b, out, sink); // a lead byte cut off at the end
      ++i;
    }
  }
  trim(text, out - begin);
  return result;
}

// The code point at `i`: a surrogate pair as a whole, anything else as the
// unit itself.
char32_t codePointAt(const char16_t* in, qsizetype n, qsizetype i) {
  const QChar c = in[i];
  if (c.isHighSurrogate() && i + 1 < n && QChar(in[i + 1]).isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, in[i + 1]);
  }
  return c.unicode();
}

// "&#N;", N in decimal.
unsigned char* writeReference(unsigned char* out, char32_t cp) {
  unsigned char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<unsigned char>('0' + cp % 10);
    cp /= 10;
  } while (cp != 0);
  *out++ = '&';
  *out++ = '#';
  while (count > 0) {
    *out++ = digits[--count];
  }
  *out++ = ';';
  return out;
}

// The text is encoded a stretch at a time, from one mark to the next, so a
// text without marks is one stretch through the plain loop.
template <bool NewlineToCrLf, bool References>
EncodeResult encodeLoop(QStringView text, const CodeMarks& marks) {
  const EncodeTable& table = encodeTable();
  const char16_t* const in = text.utf16();
  const qsizetype n = text.size();
  EncodeResult result;
  if (n == 0) {
    return result;
  }
  // Two bytes per unit do for everything but references: CR LF for "\n",
  // a double-byte code, a mark's code. A reference takes up to ten bytes
  // for one or two units, and makes room for itself.
  QByteArray bytes(2 * n, Qt::Uninitialized);
  auto* begin = reinterpret_cast<unsigned char*>(bytes.data());
  unsigned char* out = begin;
  unsigned char* end = begin + bytes.size();
  qsizetype lines = 0; // line breaks before the unit at hand
  auto mark = marks.begin();
  qsizetype i = 0;
  for (;;) {
    const qsizetype stop = mark != marks.end() ? std::clamp(mark->index, i, n) : n;
    for (; i < stop; ++i) {
      const char16_t c = in[i];
      if (NewlineToCrLf && (c == u'\n' || c == u'\r')) {
        if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n') {
          ++i;
        }
        *out++ = '\r';
        *out++ = '\n';
        ++lines;
        continue;
      }
      const std::uint16_t code = table[c];
      if (code >= 0x8100) {
        *out++ = static_cast<unsigned char>(code >> 8);
        *out++ = static_cast<unsigned char>(code);
        continue;
      }
      if (code != 0) {
        *out++ = static_cast<unsigned char>(code);
        continue;
      }
      const char32_t cp = codePointAt(in, n, i);
      if (!References || !wikiReadsReference(cp)) {
        result.badIndex = i;
        result.badChar = cp;
        result.badLine = lines + 1;
        return result;
      }
      if (end - out < 2 * (n - i) + 8) {
        const qsizetype used = out - begin;
        bytes.resize(std::max(used + 2 * (n - i) + 8, bytes.size() + bytes.size() / 4));
        begin = reinterpret_cast<unsigned char*>(bytes.data());
        out = begin + used;
        end = begin + bytes.size();
      }
      out = writeReference(out, cp);
      if (result.references++ == 0) {
        result.firstReferenceIndex = i;
        result.firstReferenceChar = cp;
        result.firstReferenceLine = lines + 1;
      }
      if (cp > 0xFFFF) {
        ++i; // the low half
      }
    }
    if (i >= n) {
      break;
    }
    // At a mark, or past it when a CR LF or a surrogate pair took its unit. A
    // mark that does not fit its character is no mark: the character goes
    // through the plain loop.
    if (mark->index == i && markFits(in[i], mark->code)) {
      if (mark->code >= 0x100) {
        *out++ = static_cast<unsigned char>(mark->code >> 8);
      }
      *out++ = static_cast<unsigned char>(mark->code);
      ++i;
    }
    ++mark;
  }
  trim(bytes, out - begin);
  result.bytes = std::move(bytes);
  return result;
}

} // namespace

EncodeResult encode(QStringView text, const CodeMarks& marks, bool newlineToCrLf, bool references) {
  // The stretches between marks are encoded in order: the marks come sorted,
  // at most one per index.
  Q_ASSERT(std::adjacent_find(marks.begin(), marks.end(), [](const CodeMark& a, const CodeMark& b) {
             return a.index >= b.index;
           }) == marks.end());
  if (newlineToCrLf) {
    return references ? encodeLoop<true, true>(text, marks) : encodeLoop<true, false>(text, marks);
  }
  return references ? encodeLoop<false, true>(text, marks) : encodeLoop<false, false>(text, marks);
}

} // namespace detail

MarkedText decode(QByteArrayView bytes) {
  return detail::decodeLoop(bytes);
}

EncodeResult encode(QStringView text, const CodeMarks& marks) {
  return detail::encode(text, marks, false, false);
}

bool markFits(char16_t c, quint16 code) {
  if (code < 0x100) {
    return c == detail::escape(static_cast<unsigned char>(code));
  }
  const auto lead = static_cast<unsigned char>(code >> 8);
  const auto trail = static_cast<unsigned char>(code);
  return c != 0 && isLeadByte(lead) && detail::decodeTable().otherAt(lead, trail) == c;
}

qsizetype nextMarkable(QStringView text, qsizetype from) {
  static const std::unique_ptr<std::bitset<0x10000>> markable = [] {
    auto set = std::make_unique<std::bitset<0x10000>>();
    for (int b = 0; b < 256; ++b) {
      set->set(detail::escape(static_cast<unsigned char>(b)));
    }
    for (char16_t c : detail::decodeTable().other) {
      set->set(c);
    }
    set->reset(0); // the pairs that are no other code
    return set;
  }();
  const std::bitset<0x10000>& set = *markable;
  const char16_t* const units = text.utf16();
  const qsizetype n = text.size();
  qsizetype i = std::max<qsizetype>(from, 0);
  while (i < n && !set[units[i]]) {
    ++i;
  }
  return std::min(i, n);
}

namespace {

inline int widthOfCode(char16_t c, std::uint16_t code) {
  if (code >= 0x8100) {
    return 2;
  }
  if (code != 0) {
    return 1;
  }
  // No code of its own: an escape counts the one byte its mark gives it; a
  // surrogate counts one per half; anything else counts as a double-byte
  // character would.
  return (isEscape(c) || (c >= 0xD800 && c <= 0xDFFF)) ? 1 : 2;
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

void prepareTablesInBackground() {
  // The global pool is waited for when the application ends, so the
  // building never outlives the tables it fills.
  QThreadPool::globalInstance()->start([] { detail::decodeTable(); });
}

} // namespace qm::cp932
