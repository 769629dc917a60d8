#include "format/filedecoder.h"

#include "format/cp932convert.h"

namespace qm::textfile {

FileDecoder::FileDecoder(qint64 expectedBytes) {
  m_utf8.emplace(expectedBytes);
}

qint64 FileDecoder::toShiftJis() {
  const Utf8Decoder::HandOver from = m_utf8->handOver();
  // A file that fails as UTF-8 has a byte that is not ASCII, or a zero.
  Q_ASSERT(from.offset >= 0);
  m_shiftJis.emplace(m_utf8->takeText(), from.units);
  m_utf8.reset();
  return from.offset;
}

qint64 FileDecoder::feed(QByteArrayView bytes) {
  if (m_shiftJis) {
    m_shiftJis->feed(bytes);
    return -1;
  }
  if (m_utf8->feed(bytes))
    return -1;
  return toShiftJis();
}

qint64 FileDecoder::end() {
  if (m_shiftJis)
    return -1;
  if (m_utf8->finish())
    return -1;
  return toShiftJis();
}

LoadedText FileDecoder::finish() {
  LoadedText loaded;
  if (m_shiftJis) {
    loaded.text = m_shiftJis->finish();
    return loaded;
  }
  Q_ASSERT(!m_utf8->failed());
  // ASCII alone reads the same in Shift-JIS: the file stays the program's
  // own.
  if (m_utf8->hadMultiByte() || m_utf8->hadByteOrderMark())
    loaded.format = FileFormat::utf8(m_utf8->hadByteOrderMark(), m_utf8->lineEnds());
  const qsizetype used = m_utf8->used();
  loaded.text.text = m_utf8->takeText();
  cp932::detail::trim(loaded.text.text, used);
  return loaded;
}

LoadedText decodeFile(QByteArrayView bytes) {
  FileDecoder decoder(bytes.size());
  qint64 again = decoder.feed(bytes);
  if (again < 0)
    again = decoder.end();
  if (again >= 0) {
    decoder.feed(bytes.sliced(again));
    decoder.end();
  }
  return decoder.finish();
}

} // namespace qm::textfile
