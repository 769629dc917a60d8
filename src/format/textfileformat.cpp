/*
 * Turns file bytes into the editor's text and back. Loading runs the bytes through a Decoder,
 * while saving branches on the format's encoding to CP932 or UTF-8. For a save, the check result
 * comes first and the bytes follow through a callable, which for UTF-8 draws on a background
 * thread still reading the caller's text.
 */
#include "format/textfileformat.h"

#include "format/cp932convert.h"
#include "format/piecesahead.h"
#include "format/textdecoder.h"
#include "format/utf8encoder.h"

#include <cstring>
#include <memory>
#include <utility>

namespace qm::textfile {

namespace {

// The text ends at the first zero byte, even one that follows a lead byte:
// the zero ends the string before any pairing is looked at.
qsizetype textLength(QByteArrayView raw) {
  // An empty view may hold a null pointer, which memchr must not be given even for a length of 0.
  if (raw.isEmpty()) {
    return 0;
  }
  const void* zero = std::memchr(raw.data(), 0, static_cast<std::size_t>(raw.size()));
  return zero ? static_cast<const char*>(zero) - raw.data() : raw.size();
}

} // namespace

QByteArray normalize(QByteArrayView raw) {
  const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
  const qsizetype n = textLength(raw);
  QByteArray out;
  // Only a first guess: each lone CR or LF adds a byte, so the result can outgrow it.
  out.reserve(n);
  for (qsizetype i = 0; i < n;) {
    const unsigned char b = in[i];
    // A lead byte with nothing after it is copied alone by the last branch.
    if (cp932::isLeadByte(b) && i + 1 < n) {
      out.append(static_cast<char>(b)).append(static_cast<char>(in[i + 1]));
      i += 2;
    } else if (b == '\r' || b == '\n') {
      out.append("\r\n", 2);
      i += (b == '\r' && i + 1 < n && in[i + 1] == '\n') ? 2 : 1;
    } else {
      out.append(static_cast<char>(b));
      ++i;
    }
  }
  return out;
}

MarkedText toText(QByteArrayView normalized) {
  Decoder decoder(normalized.size());
  decoder.feed(normalized);
  return decoder.finish();
}

cp932::EncodeResult fromText(QStringView text, const CodeMarks& marks, Unencodable unencodable) {
  return cp932::detail::encode(text, marks, true, unencodable == Unencodable::Reference);
}

cp932::EncodeResult fromText(const MarkedText& text, Unencodable unencodable) {
  return fromText(text.text, text.marks, unencodable);
}

cp932::EncodeResult fromText(const MarkedText& text, const FileFormat& format,
                             Unencodable unencodable) {
  if (format.encoding == Encoding::Utf8)
    return encodeUtf8(text.text, text.marks, format);
  return fromText(text, unencodable);
}

SaveBytes saveBytes(const MarkedText& text, const FileFormat& format, Unencodable unencodable) {
  SaveBytes save;
  if (format.encoding == Encoding::Utf8) {
    save.check = checkUtf8(text.text, text.marks);
    // When the check fails, `pieces` stays an empty function, and calling it would throw.
    if (save.check.ok()) {
      auto encoder = std::make_shared<Utf8Pieces>(text.text, format);
      // The thread starts encoding here, before the first piece is asked for, so the text must
      // already be final. Shared pointers make the callables copyable, as std::function requires.
      auto pieces = std::make_shared<PiecesAhead>([encoder] { return encoder->next(); });
      save.pieces = [pieces] { return pieces->next(); };
    }
    return save;
  }
  save.check = fromText(text, unencodable);
  // The pieces hold the bytes, which the check then need not.
  save.pieces = inOnePiece(std::exchange(save.check.bytes, {}));
  return save;
}

} // namespace qm::textfile
