#include "format/textfileformat.h"

#include "format/cp932convert.h"

#include <cstring>

namespace qm::textfile {

QByteArray normalize(QByteArrayView raw) {
  // The text ends at the first zero byte, even one that follows a lead byte:
  // the zero ends the string before any pairing is looked at.
  const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
  qsizetype n = raw.size();
  if (n == 0) {
    return QByteArray();
  }
  if (const void* zero = std::memchr(in, 0, static_cast<std::size_t>(n))) {
    n = static_cast<const unsigned char*>(zero) - in;
  }

  // At most every byte is a lone CR or LF and doubles. Bytes that stay as
  // they are are copied a run at a time.
  QByteArray result(2 * n, Qt::Uninitialized);
  char* const begin = result.data();
  char* out = begin;
  qsizetype runStart = 0;
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = in[i];
    if (cp932::isLeadByte(b)) {
      i += 2; // the next byte belongs to this one, whatever it is
    } else if (b == '\r' && i + 1 < n && in[i + 1] == '\n') {
      i += 2;
    } else if (b == '\r' || b == '\n') {
      std::memcpy(out, in + runStart, static_cast<std::size_t>(i - runStart));
      out += i - runStart;
      *out++ = '\r';
      *out++ = '\n';
      ++i;
      runStart = i;
    } else {
      ++i;
    }
  }
  i = qMin(i, n); // a lead byte at the very end stepped past it
  std::memcpy(out, in + runStart, static_cast<std::size_t>(i - runStart));
  out += i - runStart;

  result.resize(out - begin);
  if (result.capacity() - result.size() > 4096) {
    result.squeeze();
  }
  return result;
}

QString toText(QByteArrayView normalized) {
  return cp932::detail::decode(normalized, true);
}

cp932::EncodeResult fromText(QStringView text) {
  return cp932::detail::encode(text, true);
}

} // namespace qm::textfile
