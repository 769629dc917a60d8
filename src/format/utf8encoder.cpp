#include "format/utf8encoder.h"

#include "format/cp932convert.h"

#include <algorithm>

namespace qm::textfile {

cp932::EncodeResult encodeUtf8(QStringView text, const CodeMarks& marks, const FileFormat& format) {
  const char16_t* const in = text.utf16();
  const qsizetype n = text.size();
  cp932::EncodeResult result;
  // Three bytes per unit at most: a surrogate pair takes four for two, a
  // line end two for one.
  QByteArray bytes(3 * n + 3, Qt::Uninitialized);
  auto* const begin = reinterpret_cast<unsigned char*>(bytes.data());
  unsigned char* out = begin;
  if (format.byteOrderMark) {
    *out++ = 0xEF;
    *out++ = 0xBB;
    *out++ = 0xBF;
  }
  const bool crLf = format.lineEnds == LineEnds::CrLf;
  qsizetype lines = 0; // line breaks before the unit at hand
  // Only raw bytes stop the writing; other marks are passed over.
  auto mark = std::find_if(marks.begin(), marks.end(), [&](const CodeMark& m) {
    return m.code < 0x100 && m.index < n && cp932::markFits(in[m.index], m.code);
  });
  const auto refuse = [&](qsizetype i, char32_t c) {
    result.badIndex = i;
    result.badChar = c;
    result.badLine = lines + 1;
    return result;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = in[i];
    if (c < 0x80) {
      if (c >= 0x20 || (c != u'\n' && c != u'\r' && c != 0)) {
        *out++ = static_cast<unsigned char>(c);
        continue;
      }
      if (c == 0)
        return refuse(i, 0);
      if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n')
        ++i;
      if (crLf)
        *out++ = '\r';
      *out++ = '\n';
      ++lines;
      continue;
    }
    if (mark != marks.end() && mark->index == i) {
      return refuse(i, c);
    }
    if (c < 0x800) {
      *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (QChar::isSurrogate(c)) {
      if (!QChar::isHighSurrogate(c) || i + 1 == n || !QChar::isLowSurrogate(in[i + 1]))
        return refuse(i, c);
      const char32_t cp = QChar::surrogateToUcs4(c, in[i + 1]);
      *out++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
      *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      ++i;
    } else {
      *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
  cp932::detail::trim(bytes, out - begin);
  result.bytes = std::move(bytes);
  return result;
}

} // namespace qm::textfile
