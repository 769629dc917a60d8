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

// A lead byte and the byte after it: one character, or both bytes raw.
inline char16_t* decodePair(const DecodeTable& table, unsigned char lead, unsigned char trail,
                            char16_t* out) {
  const char16_t c = table.pairAt(lead, trail);
  if (c != 0) {
    *out++ = c;
  } else {
    *out++ = escape(lead);
    *out++ = escape(trail);
  }
  return out;
}

// Gives back the unused tail of a buffer allocated for the worst case. Large
// blocks shrink in place, so this costs no copy where it matters.
template <typename Buffer> void trim(Buffer& buffer, qsizetype used) {
  buffer.resize(used);
  if (buffer.capacity() - used > 4096) {
    buffer.squeeze();
  }
}

// As cp932::encode; with `newlineToCrLf` each "\n", each lone "\r" and each
// "\r\n" gives the bytes CR LF.
EncodeResult encode(QStringView text, bool newlineToCrLf);

} // namespace qm::cp932::detail
