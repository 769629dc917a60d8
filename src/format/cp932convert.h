#pragma once

#include "format/cp932.h"
#include "format/cp932tables.h"

// Pieces of the code page 932 conversions shared with the text file format,
// which folds its line breaks in the same pass instead of a second one over
// a hundred-megabyte text.
namespace qm::cp932::detail {

inline char16_t escape(unsigned char b) {
  return static_cast<char16_t>(kEscapeBase + b);
}

// The decoded text so far, for the rare codes that need a mark: its first
// unit, and the marks of the units written since.
struct MarkSink {
  const char16_t* begin;
  CodeMarks* marks;
};

// A raw byte: its escape, marked.
inline char16_t* decodeRaw(unsigned char b, char16_t* out, MarkSink sink) {
  sink.marks->push_back({out - sink.begin, b});
  *out++ = escape(b);
  return out;
}

// A byte not taken by a lead byte: its character, or the byte raw.
inline char16_t* decodeSingle(const DecodeTable& table, unsigned char b, char16_t* out,
                              MarkSink sink) {
  const char16_t c = table.single[b];
  if (c != 0) {
    *out++ = c;
    return out;
  }
  return decodeRaw(b, out, sink);
}

// The pair's other-code character, marked, or both bytes raw.
char16_t* decodeUnusualPair(const DecodeTable& table, unsigned char lead, unsigned char trail,
                            char16_t* out, MarkSink sink);

// A lead byte and the byte after it: one character, or both bytes raw.
inline char16_t* decodePair(const DecodeTable& table, unsigned char lead, unsigned char trail,
                            char16_t* out, MarkSink sink) {
  const char16_t c = table.pairAt(lead, trail);
  if (c != 0) {
    *out++ = c;
    return out;
  }
  return decodeUnusualPair(table, lead, trail, out, sink);
}

// Gives back the unused tail of a buffer allocated for the worst case. Large
// blocks shrink in place, so this costs no copy where it matters.
template <typename Buffer> void trim(Buffer& buffer, qsizetype used) {
  buffer.resize(used);
  if (buffer.capacity() - used > 4096) {
    buffer.squeeze();
  }
}

// Whether wiki text reads the numeric character reference "&#cp;" as the
// character cp: the code points MediaWiki's sanitizer takes (tab, line feed,
// and all others but the C0 and C1 controls, DEL, surrogates, U+FFFE and
// U+FFFF); any other reference is shown as it stands, or as U+FFFD.
inline bool wikiReadsReference(char32_t cp) {
  return cp == 0x09 || cp == 0x0A || (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// As cp932::encode; with `newlineToCrLf` each "\n", each lone "\r" and each
// "\r\n" gives the bytes CR LF (and lines are counted); with `references`
// each character that CP932 cannot hold but wiki text reads as a reference
// is written as "&#N;" of its code point.
EncodeResult encode(QStringView text, const CodeMarks& marks, bool newlineToCrLf, bool references);

} // namespace qm::cp932::detail
