// Saving arbitrary text: the input is read as UTF-16 code units, so lone and
// reversed surrogates, escapes and stray CRs all occur.
//
// Checks that a refused save names the first character CP932 cannot hold,
// with its index into the text and its code point, and that an accepted save
// is as long as byteWidth says (a line break taking two bytes).

#include "format/cp932.h"
#include "format/textfileformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qm;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly as many units as the input holds, in a buffer of their own, so
  // that a read past the last unit is caught.
  std::vector<char16_t> units(size / 2);
  if (!units.empty()) {
    std::memcpy(units.data(), data, units.size() * 2);
  }
  const QStringView text(units.data(), static_cast<qsizetype>(units.size()));

  const cp932::EncodeResult saved = textfile::fromText(text);
  if (!saved.ok()) {
    const qsizetype i = saved.badIndex;
    check(i < text.size(), "badIndex lies in the text");
    check(saved.bytes.isEmpty(), "a refused save gives no bytes");
    check(textfile::fromText(text.left(i)).ok(), "everything before badIndex saves");
    const cp932::EncodeResult alone = cp932::encode(text.mid(i));
    check(alone.badIndex == 0 && alone.badChar == saved.badChar,
          "the character at badIndex is the one reported");
    const QChar c = text[i];
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    check(saved.badChar == (pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode()),
          "badChar is the code point at badIndex");
    return 0;
  }

  qsizetype width = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      continue; // CR LF in the text is one line break
    }
    width += (c == u'\n' || c == u'\r') ? 2 : cp932::byteWidth(c);
  }
  check(width == saved.bytes.size(), "byteWidth adds up to the saved size");
  return 0;
}
