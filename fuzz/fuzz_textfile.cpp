// Loading and saving arbitrary file contents.
//
// Beyond not crashing (the input buffer is exactly as long as the input, so
// the address sanitizer catches any read past it), this checks that:
// - normalize does what a plain byte-by-byte model of the format does, and
//   so never takes the byte after a lead byte for a line break;
// - normalising twice changes nothing;
// - the piecewise decoder that loading uses gives the same text, wherever
//   the file is cut;
// - saving what was loaded, with its marks, writes the normalised bytes back
//   exactly: raw bytes and characters read from their other code included;
// - the conversions agree with each other and with byteWidth.

#include "format/cp932.h"
#include "format/textdecoder.h"
#include "format/textfileformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qm;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) {
    fail(what);
  }
}

// The file format stated one byte at a time: stop at a zero byte, keep a lead
// byte's pair together, CR LF stays, lone CR and lone LF become CR LF.
QByteArray modelNormalize(QByteArrayView raw) {
  QByteArray out;
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(raw[i]); };
  for (qsizetype i = 0; i < raw.size() && byte(i) != 0; ++i) {
    const unsigned char b = byte(i);
    if (cp932::isLeadByte(b)) {
      out.append(static_cast<char>(b));
      if (i + 1 < raw.size() && byte(i + 1) != 0) {
        out.append(static_cast<char>(byte(i + 1)));
        ++i;
      }
    } else if (b == '\r' || b == '\n') {
      out.append("\r\n");
      if (b == '\r' && i + 1 < raw.size() && byte(i + 1) == '\n') {
        ++i;
      }
    } else {
      out.append(static_cast<char>(b));
    }
  }
  return out;
}

void checkSavesBack(QByteArrayView original, const cp932::EncodeResult& saved, const char* what) {
  check(saved.ok(), what);
  check(saved.bytes == original, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView raw(data, static_cast<qsizetype>(size));

  // Code page 932 on its own, zero bytes and lone CRs included.
  const MarkedText decoded = cp932::decode(raw);
  const cp932::EncodeResult encoded = cp932::encode(decoded.text, decoded.marks);
  checkSavesBack(raw, encoded, "encode(decode(x)) gives x back");
  qsizetype width = 0;
  for (QChar c : decoded.text) {
    width += cp932::byteWidth(c.unicode());
  }
  check(width == encoded.bytes.size(), "byteWidth adds up to the encoded size");
  for (const CodeMark& mark : decoded.marks) {
    check(cp932::markFits(decoded.text[mark.index].unicode(), mark.code), "every mark fits");
  }

  // The file format.
  const QByteArray normalized = textfile::normalize(raw);
  check(normalized == modelNormalize(raw), "normalize follows the byte-by-byte model");
  check(textfile::normalize(normalized) == normalized, "normalize is idempotent");

  // The load path reads a file a piece at a time; cut anywhere, it gives the
  // text of the whole.
  const qsizetype cut = raw.isEmpty() ? 0 : data[0] % (raw.size() + 1);
  textfile::Decoder pieces(raw.size());
  pieces.feed(raw.first(cut));
  pieces.feed(raw.sliced(cut));

  const MarkedText text = textfile::toText(normalized);
  const MarkedText whole = pieces.finish();
  check(whole.text == text.text && whole.marks == text.marks,
        "reading in pieces gives the text and marks of the whole");
  check(!text.text.contains(u'\r'), "no CR is left in loaded text");
  const MarkedText plain = cp932::decode(normalized);
  check(text.text == QString(plain.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        "toText is decode with CR LF folded");
  check(text.marks.size() == plain.marks.size(), "toText marks what decode marks");
  checkSavesBack(normalized, textfile::fromText(text), "saving what was loaded");
  return 0;
}
