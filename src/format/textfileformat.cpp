#include "format/textfileformat.h"

#include "format/cp932convert.h"

#include <cstring>

namespace qm::textfile {
namespace {

// The text ends at the first zero byte, even one that follows a lead byte:
// the zero ends the string before any pairing is looked at.
qsizetype textLength(QByteArrayView raw) {
  if (raw.isEmpty()) {
    return 0;
  }
  const void* zero = std::memchr(raw.data(), 0, static_cast<std::size_t>(raw.size()));
  return zero ? static_cast<const char*>(zero) - raw.data() : raw.size();
}

// Index of the first lone CR or LF in in[from, n), or n. `from` must not be
// the second byte of a double-byte pair.
qsizetype nextLoneBreak(const unsigned char* in, qsizetype from, qsizetype n) {
  qsizetype i = from;
  while (i < n) {
    const unsigned char b = in[i];
    if (b > '\r') {
      // A lead byte takes the next byte with it, whatever that is.
      i += cp932::isLeadByte(b) ? 2 : 1;
    } else if (b == '\n') {
      return i;
    } else if (b == '\r') {
      if (i + 1 < n && in[i + 1] == '\n') {
        i += 2;
      } else {
        return i;
      }
    } else {
      ++i;
    }
  }
  return n;
}

// Copies in[0, n) with every lone CR or LF from `first` on (the first being
// at `first`) turned into CR LF.
QByteArray expandLoneBreaks(const unsigned char* in, qsizetype n, qsizetype first) {
  // At most every byte from `first` on is a lone break and doubles.
  QByteArray result(first + 2 * (n - first), Qt::Uninitialized);
  char* const begin = result.data();
  std::memcpy(begin, in, static_cast<std::size_t>(first));
  char* out = begin + first;
  qsizetype i = first;
  while (i < n) {
    *out++ = '\r';
    *out++ = '\n';
    ++i;
    const qsizetype next = nextLoneBreak(in, i, n);
    std::memcpy(out, in + i, static_cast<std::size_t>(next - i));
    out += next - i;
    i = next;
  }
  result.resize(out - begin);
  if (result.capacity() - result.size() > 4096) {
    result.squeeze(); // large blocks shrink in place, without a copy
  }
  return result;
}

} // namespace

QByteArray normalize(QByteArrayView raw) {
  const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
  const qsizetype n = textLength(raw);
  const qsizetype first = nextLoneBreak(in, 0, n);
  if (first == n) {
    return QByteArray(raw.data(), n);
  }
  return expandLoneBreaks(in, n, first);
}

QByteArray normalize(QByteArray&& raw) {
  const auto* in = reinterpret_cast<const unsigned char*>(raw.constData());
  const qsizetype n = textLength(raw);
  const qsizetype first = nextLoneBreak(in, 0, n);
  if (first != n) {
    return expandLoneBreaks(in, n, first);
  }
  // A file already in the editor's format is handed back as it came, saving
  // a copy of what may be a hundred megabytes.
  if (n < raw.size()) {
    raw.truncate(n);
  }
  return std::move(raw);
}

QString toText(QByteArrayView normalized) {
  return cp932::detail::decode(normalized, true);
}

cp932::EncodeResult fromText(QStringView text) {
  return cp932::detail::encode(text, true);
}

} // namespace qm::textfile
