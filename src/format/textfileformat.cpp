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

// Finds the lone CRs and LFs that loading turns into CR LF. Whole files are
// scanned, so it jumps from CR to LF with memchr instead of stepping through
// every character, and works out only at a CR or LF whether it is the second
// byte of a double-byte pair.
class LoneBreakFinder {
public:
  LoneBreakFinder(const unsigned char* in, qsizetype n) : in_(in), n_(n) {}

  // The first lone CR or LF at or after `from`, or n. `from` must be where a
  // character starts, and must not go back between calls.
  qsizetype next(qsizetype from) {
    qsizetype start = from; // a character starts here
    for (;;) {
      if (nextCr_ < from) {
        nextCr_ = find('\r', from);
      }
      if (nextLf_ < from) {
        nextLf_ = find('\n', from);
      }
      const qsizetype p = qMin(nextCr_, nextLf_);
      if (p == n_) {
        return n_;
      }
      if (isSecondOfPair(start, p)) {
        from = start = p + 1;
      } else if (in_[p] == '\r' && p + 1 < n_ && in_[p + 1] == '\n') {
        from = start = p + 2;
      } else {
        return p;
      }
    }
  }

private:
  qsizetype find(char c, qsizetype from) const {
    // An empty view may have no buffer at all, and memchr takes no null.
    if (from >= n_) {
      return n_;
    }
    const void* hit = std::memchr(in_ + from, c, static_cast<std::size_t>(n_ - from));
    return hit ? static_cast<const unsigned char*>(hit) - in_ : n_;
  }

  // Whether the byte at p follows a lead byte whose pair it completes. A byte
  // that cannot lead always ends a character, so only the lead-range bytes
  // right before p matter: counted from the last character start, they pair
  // up, and an odd number leaves the last one to pair with p.
  bool isSecondOfPair(qsizetype start, qsizetype p) const {
    qsizetype q = p;
    while (q > start && cp932::isLeadByte(in_[q - 1])) {
      --q;
    }
    return (p - q) % 2 == 1;
  }

  const unsigned char* const in_;
  const qsizetype n_;
  qsizetype nextCr_ = -1;
  qsizetype nextLf_ = -1;
};

// Copies in[0, n) with every lone CR or LF, the first being at `first`,
// turned into CR LF.
QByteArray expandLoneBreaks(const unsigned char* in, qsizetype n, LoneBreakFinder& finder,
                            qsizetype first) {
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
    const qsizetype next = finder.next(i);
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
  LoneBreakFinder finder(in, n);
  const qsizetype first = finder.next(0);
  if (first == n) {
    return QByteArray(raw.data(), n);
  }
  return expandLoneBreaks(in, n, finder, first);
}

QByteArray normalize(QByteArray&& raw) {
  const auto* in = reinterpret_cast<const unsigned char*>(raw.constData());
  const qsizetype n = textLength(raw);
  LoneBreakFinder finder(in, n);
  const qsizetype first = finder.next(0);
  if (first != n) {
    return expandLoneBreaks(in, n, finder, first);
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
