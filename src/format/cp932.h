#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Code page 932 (Shift-JIS as Windows writes it), through glibc's iconv
// "CP932" mapping.
//
// Decoding never fails: a byte sequence that is not a character is carried
// into the text as escape code points U+F700 + byte, which no CP932 character
// decodes to, so that encoding gives back the very same bytes.
//
// Encoding never substitutes silently: a character that CP932 cannot
// represent is reported with its index.
namespace qm::cp932 {

// First escape code point; U+F700 + b stands for the raw byte b.
inline constexpr char16_t kEscapeBase = 0xF700;

inline bool isEscape(char16_t c) {
  return c >= kEscapeBase && c <= kEscapeBase + 0xFF;
}

// 0x81-0x9F and 0xE0-0xFC: the first byte of a double-byte character.
inline bool isLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

QString decode(QByteArrayView bytes);

struct EncodeResult {
  QByteArray bytes;
  // Index into the encoded text of the first character that CP932 cannot
  // represent, or -1. For a surrogate pair it is the index of the high half.
  qsizetype badIndex = -1;
  // That character as a code point (0 when none).
  char32_t badChar = 0;
  bool ok() const { return badIndex < 0; }
};

// Encodes the whole text; on failure `bytes` is empty.
EncodeResult encode(QStringView text);

// Bytes this UTF-16 unit takes in CP932: 1 for ASCII, half-width katakana,
// escapes and single-byte best-fit mappings, 2 otherwise. Characters that do
// not encode count 2 (1 for each half of a surrogate pair), so that every unit
// counts at least one byte. Cheap: one table look-up.
int byteWidth(char16_t c);

// The sum of byteWidth() over the text, at a table look-up per unit.
qint64 byteCount(QStringView text);

} // namespace qm::cp932
