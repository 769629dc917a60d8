#include "barecodec.h"

#include <cstring>
#include <iconv.h>
#include <QFile>

namespace bench {

namespace {

// Converts `in` with one iconv call into `out`, which must be large enough;
// returns the bytes written, or -1.
qsizetype convert(const char* to, const char* from, const char* in, size_t inSize, char* out,
                  size_t outSize) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1))
    return -1;
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out;
  size_t outLeft = outSize;
  const size_t done = iconv(cd, &inPtr, &inSize, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == size_t(-1))
    return -1;
  return qsizetype(outSize - outLeft);
}

} // namespace

QString decodeCp932(const QByteArray& bytes) {
  // Never more UTF-16 units than bytes.
  QString text(bytes.size(), Qt::Uninitialized);
  const qsizetype written =
      convert("UTF-16LE", "CP932", bytes.constData(), size_t(bytes.size()),
              reinterpret_cast<char*>(text.data()), size_t(text.size()) * sizeof(char16_t));
  if (written < 0)
    return QString();
  // CR LF to "\n" in place: a CR followed by LF is dropped.
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  const char16_t* const end = begin + written / 2;
  char16_t* out = begin;
  for (const char16_t* in = begin; in < end; ++in) {
    if (*in == u'\r' && in + 1 < end && in[1] == u'\n')
      continue;
    *out++ = *in;
  }
  text.resize(out - begin);
  return text;
}

QByteArray encodeCp932Raw(QStringView text) {
  QByteArray bytes(2 * text.size(), Qt::Uninitialized);
  const qsizetype written =
      convert("CP932", "UTF-16LE", reinterpret_cast<const char*>(text.utf16()),
              size_t(text.size()) * sizeof(char16_t), bytes.data(), size_t(bytes.size()));
  if (written < 0)
    return QByteArray();
  bytes.resize(written);
  return bytes;
}

QByteArray encodeCp932(QStringView text) {
  const QByteArray plain = encodeCp932Raw(text);
  // "\n" to CR LF: in CP932 the byte 0x0A is never part of another
  // character, so the encoded bytes can be expanded with memchr.
  const char* in = plain.constData();
  const char* const end = in + plain.size();
  qsizetype breaks = 0;
  for (const char* p = in; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
    ++breaks;
  QByteArray bytes(plain.size() + breaks, Qt::Uninitialized);
  char* out = bytes.data();
  while (in < end) {
    const char* lf = static_cast<const char*>(std::memchr(in, '\n', end - in));
    const char* stop = lf ? lf : end;
    std::memcpy(out, in, size_t(stop - in));
    out += stop - in;
    if (!lf)
      break;
    *out++ = '\r';
    *out++ = '\n';
    in = lf + 1;
  }
  return bytes;
}

QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  const bool written = file.write(bytes) == bytes.size();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

} // namespace bench
