#include "format/utf8decoder.h"

#include <algorithm>

namespace qm::textfile {

namespace {

// How many bytes a sequence starting with `lead` has; 0 for a byte that
// starts none (a continuation byte, C0, C1, F5 to FF).
int sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The range the second byte must lie in, which rules out overlong forms,
// surrogates and code points past U+10FFFF.
bool secondFits(unsigned char lead, unsigned char second) {
  switch (lead) {
  case 0xE0:
    return second >= 0xA0 && second <= 0xBF;
  case 0xED:
    return second >= 0x80 && second <= 0x9F;
  case 0xF0:
    return second >= 0x90 && second <= 0xBF;
  case 0xF4:
    return second >= 0x80 && second <= 0x8F;
  default:
    return isContinuation(second);
  }
}

} // namespace

Utf8Decoder::Utf8Decoder(qint64 expectedBytes) {
  if (expectedBytes > 0)
    m_text.resize(qsizetype(expectedBytes) + 2);
}

void Utf8Decoder::makeRoom(qsizetype units) {
  if (m_text.size() - m_used < units)
    m_text.resize(std::max(2 * m_text.size(), m_used + units));
}

bool Utf8Decoder::put(const unsigned char* s, int length, char16_t*& out) {
  if (!secondFits(s[0], s[1]))
    return false;
  for (int k = 2; k < length; ++k) {
    if (!isContinuation(s[k]))
      return false;
  }
  char32_t cp;
  switch (length) {
  case 2:
    cp = char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    break;
  case 3:
    cp = char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    break;
  default:
    cp = char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 |
         (s[3] & 0x3F);
    break;
  }
  if (cp == 0xFEFF && m_handOver.units == 0 && out == reinterpret_cast<char16_t*>(m_text.data()) &&
      m_handOver.offset == 0 && !m_byteOrderMark) {
    m_byteOrderMark = true; // the mark at the very start: no character
    return true;
  }
  m_multiByte = true;
  if (cp >= 0x10000) {
    *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
    *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
  } else {
    *out++ = char16_t(cp);
  }
  return true;
}

bool Utf8Decoder::feed(QByteArrayView bytes) {
  const qsizetype n = bytes.size();
  if (m_failed || n == 0)
    return !m_failed;
  // Each byte gives at most one unit; a sequence finished from the last
  // piece's bytes gives two more at most.
  makeRoom(n + 2);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char16_t* const begin = reinterpret_cast<char16_t*>(m_text.data());
  char16_t* out = begin + m_used;
  qsizetype i = 0;
  const auto fail = [&] {
    m_failed = true;
    m_used = out - begin;
    m_offset += n;
    return false;
  };

  if (m_partialLength > 0) {
    const int length = sequenceLength(m_partial[0]);
    while (m_partialLength < length && i < n)
      m_partial[m_partialLength++] = in[i++];
    if (m_partialLength < length) {
      m_offset += n;
      return true;
    }
    if (!put(m_partial, length, out))
      return fail();
    m_partialLength = 0;
  } else if (m_cr) {
    m_cr = false;
    *out++ = u'\n';
    if (in[0] == '\n') {
      m_crLf = true;
      i = 1;
    } else {
      m_loneCr = true;
    }
  }

  while (i < n) {
    const unsigned char b = in[i];
    if (b >= 0x20 && b < 0x80) {
      *out++ = b;
      ++i;
      continue;
    }
    // Japanese: a character of three bytes whose first byte rules out the
    // overlong forms (E0) and surrogates (ED) by itself. A byte-order mark
    // (EF BB BF) goes the long way, for its place to be looked at.
    if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < n && isContinuation(in[i + 1]) &&
        isContinuation(in[i + 2])) {
      const auto c = char16_t((b & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
      if (c != 0xFEFF) {
        noteHandOver(m_offset + i, out - begin);
        m_multiByte = true;
        *out++ = c;
        i += 3;
        continue;
      }
    }
    if (b == '\r') {
      if (i + 1 == n) {
        m_cr = true;
        ++i;
      } else {
        *out++ = u'\n';
        if (in[i + 1] == '\n') {
          m_crLf = true;
          i += 2;
        } else {
          m_loneCr = true;
          ++i;
        }
      }
      continue;
    }
    if (b == '\n') {
      m_lf = true;
      *out++ = u'\n';
      ++i;
      continue;
    }
    if (b != 0 && b < 0x80) {
      *out++ = b;
      ++i;
      continue;
    }
    noteHandOver(m_offset + i, out - begin);
    const int length = sequenceLength(b);
    if (length == 0)
      return fail();
    if (i + length > n) {
      m_partialLength = int(n - i);
      std::copy(in + i, in + n, m_partial);
      i = n;
      break;
    }
    if (!put(in + i, length, out))
      return fail();
    i += length;
  }
  m_used = out - begin;
  m_offset += n;
  return true;
}

bool Utf8Decoder::finish() {
  if (!m_failed && m_partialLength > 0)
    m_failed = true;
  if (!m_failed && m_cr) {
    makeRoom(1);
    reinterpret_cast<char16_t*>(m_text.data())[m_used++] = u'\n';
    m_loneCr = true;
    m_cr = false;
  }
  return !m_failed;
}

LineEnds Utf8Decoder::lineEnds() const {
  return m_crLf || m_loneCr ? LineEnds::CrLf : LineEnds::Lf;
}

QString Utf8Decoder::takeText() {
  return std::move(m_text);
}

} // namespace qm::textfile
