#include "format/textdecoder.h"

#include "format/cp932convert.h"

#include <algorithm>

namespace qm::textfile {

using cp932::detail::decodePair;
using cp932::detail::decodeRaw;
using cp932::detail::decodeSingle;

Decoder::Decoder(qint64 expectedBytes) {
  if (expectedBytes > 0)
    m_text.resize(qsizetype(expectedBytes) + 1);
}

Decoder::Decoder(QString text, qsizetype used) : m_text(std::move(text)), m_used(used) {
  Q_ASSERT(used >= 0 && used <= m_text.size());
}

void Decoder::makeRoom(qsizetype units) {
  if (m_text.size() - m_used < units)
    m_text.resize(std::max(2 * m_text.size(), m_used + units));
}

// The same rules as normalize() followed by toText(), in one pass: the text
// ends at a zero byte; a lead byte takes the next byte, whatever it is; CR
// LF, a lone CR and a lone LF each give "\n".
void Decoder::feed(QByteArrayView bytes) {
  const qsizetype n = bytes.size();
  if (m_ended || n == 0)
    return;
  // Each byte gives at most one unit, and the byte waiting from the last
  // piece one more.
  makeRoom(n + 1);
  const cp932::detail::DecodeTable& table = cp932::detail::decodeTable();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char16_t* const begin = reinterpret_cast<char16_t*>(m_text.data());
  const cp932::detail::MarkSink sink{begin, &m_marks};
  char16_t* out = begin + m_used;
  qsizetype i = 0;
  if (m_lead >= 0) {
    if (in[0] == 0) {
      out = decodeRaw(static_cast<unsigned char>(m_lead), out, sink);
      m_ended = true;
    } else {
      out = decodePair(table, static_cast<unsigned char>(m_lead), in[0], out, sink);
      i = 1;
    }
    m_lead = -1;
  } else if (m_cr) {
    *out++ = u'\n';
    if (in[0] == '\n')
      i = 1;
    m_cr = false;
  }
  while (i < n && !m_ended) {
    const unsigned char b = in[i];
    if (cp932::isLeadByte(b)) {
      if (i + 1 == n) {
        m_lead = b;
        ++i;
      } else if (in[i + 1] == 0) {
        out = decodeRaw(b, out, sink); // cut off by the zero that ends the text
        m_ended = true;
      } else {
        out = decodePair(table, b, in[i + 1], out, sink);
        i += 2;
      }
    } else if (b == '\r') {
      if (i + 1 == n) {
        m_cr = true;
        ++i;
      } else {
        *out++ = u'\n';
        i += in[i + 1] == '\n' ? 2 : 1;
      }
    } else if (b == '\n') {
      *out++ = u'\n';
      ++i;
    } else if (b == 0) {
      m_ended = true;
    } else {
      out = decodeSingle(table, b, out, sink);
      ++i;
    }
  }
  m_used = out - begin;
}

MarkedText Decoder::finish() {
  makeRoom(1);
  char16_t* const begin = reinterpret_cast<char16_t*>(m_text.data());
  char16_t* const out = begin + m_used;
  if (!m_ended && m_lead >= 0) {
    decodeRaw(static_cast<unsigned char>(m_lead), out, {begin, &m_marks});
    ++m_used;
  } else if (!m_ended && m_cr) {
    *out = u'\n';
    ++m_used;
  }
  m_lead = -1;
  m_cr = false;
  m_ended = true;
  MarkedText result;
  result.marks = std::move(m_marks);
  if (m_used == 0)
    return result;
  cp932::detail::trim(m_text, m_used);
  result.text = std::move(m_text);
  return result;
}

} // namespace qm::textfile
