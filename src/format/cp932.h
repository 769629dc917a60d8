#pragma once

#include "format/codemarks.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Code page 932 (Shift-JIS as Windows writes it), through glibc's iconv
// "CP932" mapping.
//
// Decoding never fails: a byte sequence that is not a character is carried
// into the text as escape code points U+F700 + byte, which no CP932 character
// decodes to, each with a mark that says it stands for that byte; and a
// character read from the code that encoding would not choose for it (the
// NEC and IBM duplicates) gets a mark with that code. Encoding the text with
// its marks gives back the very same bytes.
//
// Encoding never substitutes silently: a character that CP932 cannot
// represent is reported with its index, or, when asked for, written as a
// numeric character reference.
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

MarkedText decode(QByteArrayView bytes);

// Whether the character `c` may be written as `code` by its mark: `c` is the
// escape of the byte `code`, or a character whose other code is `code`. A
// mark that does not fit is no mark.
bool markFits(char16_t c, quint16 code);

// The index of the first character at or after `from` that a mark may fit
// (an escape, or a character with two codes), or text.size() when there is
// none: the only places worth looking for marks. A table look-up per unit.
qsizetype nextMarkable(QStringView text, qsizetype from);

struct EncodeResult {
  QByteArray bytes;
  // Index into the encoded text of the first character that could not be
  // written, or -1. For a surrogate pair it is the index of the high half.
  qsizetype badIndex = -1;
  // That character as a code point (0 when none).
  char32_t badChar = 0;
  // Its line, from 1 (textfile::fromText counts line breaks; encode() does
  // not and gives 1).
  qsizetype badLine = 0;

  // With references allowed: how many characters became references, and the
  // first of them (index, code point, line as above).
  qsizetype references = 0;
  qsizetype firstReferenceIndex = -1;
  char32_t firstReferenceChar = 0;
  qsizetype firstReferenceLine = 0;

  bool ok() const { return badIndex < 0; }
};

// Encodes the whole text, each marked character as its mark's code; on
// failure `bytes` is empty.
EncodeResult encode(QStringView text, const CodeMarks& marks = {});

// Bytes this UTF-16 unit takes in CP932: 1 for ASCII, half-width katakana,
// escapes and single-byte best-fit mappings, 2 otherwise. Characters that do
// not encode count 2 (1 for each half of a surrogate pair), so that every unit
// counts at least one byte. Cheap: one table look-up. A mark never changes
// the count: both codes of a two-code character are double-byte.
int byteWidth(char16_t c);

// The sum of byteWidth() over the text, at a table look-up per unit.
qint64 byteCount(QStringView text);

// Builds the conversion tables on a worker thread, so that the first key
// typed, counted in bytes, and the first file opened need not wait for
// them; whoever needs them before they are ready waits for the rest.
void prepareTablesInBackground();

} // namespace qm::cp932
