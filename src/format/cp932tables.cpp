#include "format/cp932tables.h"

#include "format/cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <QtGlobal>

namespace qm::cp932::detail {
namespace {

// One iconv conversion descriptor, closed when the table is built.
class Iconv {
public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      qFatal("iconv cannot convert from %s to %s: %s", from, to, std::strerror(errno));
    }
  }
  ~Iconv() {
    if (iconv_close(cd_) != 0) {
      qWarning("iconv_close failed: %s", std::strerror(errno));
    }
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts `in` as one complete input. Returns the number of output bytes,
  // or -1 when the input is not (entirely) convertible.
  int convert(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t outCap) {
    // Start from the initial shift state; neither side has one, but a failed
    // call must not leave anything behind for the next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = inLen;
    std::size_t outLeft = outCap;
    const std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == static_cast<std::size_t>(-1)) {
      // EILSEQ and EINVAL say the input is not a character. Anything else
      // (E2BIG cannot happen with these buffers) is a broken iconv.
      if (errno != EILSEQ && errno != EINVAL) {
        qFatal("iconv failed while building the CP932 tables: %s", std::strerror(errno));
      }
      return -1;
    }
    if (inLeft != 0) {
      return -1;
    }
    return static_cast<int>(outCap - outLeft);
  }

private:
  iconv_t cd_;
};

// Decodes exactly `len` bytes to one UTF-16 unit, or returns 0.
char16_t decodeOne(Iconv& cd, const unsigned char* bytes, std::size_t len) {
  unsigned char out[16];
  if (cd.convert(bytes, len, out, sizeof out) != 2) {
    return 0; // nothing, or more than one unit
  }
  const char16_t c = static_cast<char16_t>(out[0] | out[1] << 8);
  // A character in the escape range or a surrogate would break the promise
  // that escapes and only escapes stand for raw bytes; glibc has none, but a
  // different mapping must not silently corrupt files.
  if (isEscape(c) || (c >= 0xD800 && c <= 0xDFFF)) {
    return 0;
  }
  return c;
}

// The decode table marks the codes that encoding does not give back: those
// are the raw bytes and the other codes of the two-code characters.
std::unique_ptr<DecodeTable> buildDecodeTable(const EncodeTable& encode) {
  auto table = std::make_unique<DecodeTable>();
  Iconv cd("UTF-16LE", "CP932");
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const char16_t c = isLeadByte(byte) ? 0 : decodeOne(cd, &byte, 1);
    // A byte whose character encodes to anything else stays a raw byte.
    table->single[b] = (c != 0 && encode[c] == (kSingleByte | b)) ? c : 0;
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLeadByte(static_cast<unsigned char>(lead))) {
      continue;
    }
    for (int trail = 0; trail < 256; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                      static_cast<unsigned char>(trail)};
      const char16_t c = decodeOne(cd, bytes, 2);
      const std::size_t at = DecodeTable::at(bytes[0], bytes[1]);
      if (c == 0) {
        continue;
      }
      if (encode[c] == (lead << 8 | trail)) {
        table->pair[at] = c;
      } else {
        table->other[at] = c;
      }
    }
  }
  return table;
}

std::unique_ptr<EncodeTable> buildEncodeTable() {
  auto table = std::make_unique<EncodeTable>(); // all 0: not encodable
  Iconv cd("CP932", "UTF-16LE");
  // U+0000 stays 0: its byte would end the text when the file is read.
  for (int c = 1; c < 0x10000; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || isEscape(static_cast<char16_t>(c))) {
      continue; // a surrogate alone is no character; an escape needs its mark
    }
    const unsigned char in[2] = {static_cast<unsigned char>(c & 0xFF),
                                 static_cast<unsigned char>(c >> 8)};
    unsigned char out[8];
    const int n = cd.convert(in, 2, out, sizeof out);
    if (n == 1 && !isLeadByte(out[0])) {
      (*table)[c] = static_cast<std::uint16_t>(kSingleByte | out[0]);
    } else if (n == 2 && isLeadByte(out[0])) {
      (*table)[c] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    }
  }
  return table;
}

} // namespace

const DecodeTable& decodeTable() {
  static const std::unique_ptr<DecodeTable> table = buildDecodeTable(encodeTable());
  return *table;
}

const EncodeTable& encodeTable() {
  static const std::unique_ptr<EncodeTable> table = buildEncodeTable();
  return *table;
}

} // namespace qm::cp932::detail
