#pragma once

#include <array>
#include <cstdint>

// Look-up tables for code page 932, filled once from glibc's iconv "CP932" on
// first use. Conversions then need no iconv call per character, which keeps
// loading and saving files of a hundred megabytes at memory speed.
namespace qm::cp932::detail {

// A 0 in `single` or `pair` says the code is no plain character: a raw
// byte, or one of a character's two codes that is not the one encoding
// chooses. The loops test the value they load anyway, so a text without such
// codes costs no look-up more; only on a 0 do they look further.
struct DecodeTable {
  // Each byte read on its own: its character, or 0 when it is none (lead
  // bytes, which stand alone only at the end of the input, and the zero byte
  // included).
  std::array<char16_t, 256> single{};
  // Each lead byte followed by each byte: the character, or 0 when the pair is
  // not one or is the character's other code.
  std::array<char16_t, 60 * 256> pair{};
  // The same pairs: the character a pair is the other code of, or 0.
  std::array<char16_t, 60 * 256> other{};

  // Row of a lead byte in `pair`: 0x81-0x9F give 0-30, 0xE0-0xFC give 31-59.
  static int row(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }
  static std::size_t at(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(row(lead)) * 256 + trail;
  }
  char16_t pairAt(unsigned char lead, unsigned char trail) const { return pair[at(lead, trail)]; }
  char16_t otherAt(unsigned char lead, unsigned char trail) const { return other[at(lead, trail)]; }
};

// For each UTF-16 code unit, the code it encodes to: 0 when it has none of
// its own (so also for the escapes, which become bytes only through their
// marks, and for U+0000, whose byte would end the file's text), kSingleByte |
// b for the single byte b, otherwise lead << 8 | trail (always at least
// 0x8100, since every lead byte is 0x81 or above).
inline constexpr std::uint16_t kSingleByte = 0x100;
using EncodeTable = std::array<std::uint16_t, 65536>;

const DecodeTable& decodeTable();
const EncodeTable& encodeTable();

} // namespace qm::cp932::detail
