#pragma once

#include <array>
#include <cstdint>

// Look-up tables for code page 932, filled once from glibc's iconv "CP932" on
// first use. Conversions then need no iconv call per character, which keeps
// loading and saving files of a hundred megabytes at memory speed.
namespace qm::cp932::detail {

struct DecodeTable {
  // Each byte read on its own: its character, or its escape when it is none
  // (also for lead bytes, which stand alone only at the end of the input).
  std::array<char16_t, 256> single{};
  // Each lead byte followed by each byte: the character, or 0 when the pair is
  // not one.
  std::array<char16_t, 60 * 256> pair{};

  // Row of a lead byte in `pair`: 0x81-0x9F give 0-30, 0xE0-0xFC give 31-59.
  static int row(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }
  char16_t pairAt(unsigned char lead, unsigned char trail) const {
    return pair[static_cast<std::size_t>(row(lead)) * 256 + trail];
  }
};

// For each UTF-16 code unit, the code it encodes to: 0 when it has none,
// kSingleByte | b for the single byte b, otherwise lead << 8 | trail (always
// at least 0x8100, since every lead byte is 0x81 or above).
inline constexpr std::uint16_t kSingleByte = 0x100;
using EncodeTable = std::array<std::uint16_t, 65536>;

const DecodeTable& decodeTable();
const EncodeTable& encodeTable();

} // namespace qm::cp932::detail
