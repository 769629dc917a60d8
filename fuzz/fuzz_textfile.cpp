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
// - the conversions agree with each other and with byteWidth;
// - a file reads as UTF-8 exactly when it is UTF-8 (as Qt's own decoder
//   sees it) without a zero byte, with a byte beyond ASCII or a byte-order
//   mark at its start; every other file reads as Shift-JIS, as above; read
//   in pieces, with the file read again from where the decoder asks, it
//   gives the same;
// - saving what was read, unedited, in the format it was read in, writes
//   the file back: a Shift-JIS file normalised, a UTF-8 file byte for byte
//   but for its line ends, all of them written as the format says.

#include "format/cp932.h"
#include "format/filedecoder.h"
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

// Whether the bytes are UTF-8 text by Qt's decoder: decoded and encoded
// again, they are the same bytes. (An ASCII byte first, as fromUtf8 drops a
// byte-order mark at the start.)
bool isUtf8(QByteArrayView raw) {
  const QByteArray bytes = "a" + raw.toByteArray();
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The file's bytes with every line break (CR LF, lone CR, lone LF) made
// `lineEnd`.
QByteArray withLineEnds(QByteArrayView raw, const QByteArray& lineEnd) {
  QByteArray out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      out.append(lineEnd);
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
        ++i;
      }
    } else {
      out.append(raw[i]);
    }
  }
  return out;
}

// Reads as readFile does: pieces cut at `cut`, the bytes fed again from
// where the decoder asks.
textfile::LoadedText readInPieces(QByteArrayView raw, qsizetype cut) {
  textfile::FileDecoder decoder(raw.size());
  qint64 again = decoder.feed(raw.first(cut));
  if (again < 0) {
    again = decoder.feed(raw.sliced(cut));
  }
  if (again < 0) {
    again = decoder.end();
  }
  if (again >= 0) {
    check(again <= raw.size(), "the decoder asks for bytes of the file");
    decoder.feed(raw.sliced(again));
    check(decoder.end() < 0, "the decoder asks again only once");
  }
  return decoder.finish();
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

  // The encoding a file reads in.
  const textfile::LoadedText loaded = textfile::decodeFile(raw);
  const QByteArray mark("\xEF\xBB\xBF");
  const bool hasMark = raw.startsWith(mark);
  bool beyondAscii = false;
  for (char c : raw) {
    beyondAscii |= static_cast<unsigned char>(c) >= 0x80;
  }
  const bool utf8 = isUtf8(hasMark ? raw.sliced(3) : raw) && !raw.contains('\0') && beyondAscii;
  check((loaded.format.encoding == textfile::Encoding::Utf8) == utf8,
        "UTF-8 exactly when the file is UTF-8 text beyond ASCII");
  check(loaded.format.byteOrderMark == (utf8 && hasMark), "the mark noted when there is one");
  const textfile::LoadedText pieced = readInPieces(raw, cut);
  check(pieced.text.text == loaded.text.text && pieced.text.marks == loaded.text.marks &&
            pieced.format == loaded.format,
        "reading in pieces, and again from where asked, gives the same");
  const cp932::EncodeResult saved =
      textfile::fromText(loaded.text, loaded.format, textfile::Unencodable::Refuse);
  if (!utf8) {
    check(loaded.format == textfile::FileFormat::shiftJis(), "Shift-JIS is CR LF, no mark");
    check(loaded.text.text == text.text && loaded.text.marks == text.marks,
          "a file that is not UTF-8 reads as Shift-JIS");
    checkSavesBack(normalized, saved, "saving a Shift-JIS file unedited");
    return 0;
  }
  check(loaded.text.marks.empty(), "UTF-8 text has no marks");
  const QByteArray lineEnd = loaded.format.lineEnds == textfile::LineEnds::Lf ? "\n" : "\r\n";
  const QByteArray same = withLineEnds(raw, lineEnd);
  checkSavesBack(same, saved, "saving a UTF-8 file unedited");
  if (loaded.format.lineEnds == textfile::LineEnds::Lf) {
    check(!raw.contains('\r'), "LF only for a file without CR");
  } else {
    check(raw.contains('\r'), "CR LF only for a file with a CR");
  }
  return 0;
}
