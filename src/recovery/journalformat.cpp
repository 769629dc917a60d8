/*
 * Turns the journal's header and records into bytes, and reads such bytes back. To write, record()
 * fills a Writer with the type and payload, and frame() puts the length before them and the
 * checksum after. To read, parse() checks the frame first and then takes the payload apart with a
 * Reader. The field order stands only in the code of the two sides, so a change to one needs the
 * same change in the other. While reading, parse() carries the length of each text along, which
 * lets it check where an edit falls without rebuilding the text.
 */
#include "recovery/journalformat.h"

#include <cstring>
#include <QCryptographicHash>
#include <QSysInfo>
#include <QtEndian>

namespace qm::journal {

namespace {

constexpr char kMagic[8] = {'Q', 'M', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr qsizetype kHeaderSize = 12;

// These numbers are stored in journals, so renumbering them would make existing ones unreadable.
enum RecordType : quint8 { BaseRecord = 1, EditRecord = 2, StateRecord = 3 };

// CRC-32 as zlib and PNG compute it.
quint32 crc32(QByteArrayView bytes, quint32 crc = 0) {
  // Each entry is the remainder of one byte value, worked out bit by bit at the first call. The
  // language runs this once even when two threads arrive together.
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k)
        c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The inversion here undoes the one at the end of an earlier call, so a result passed in as
  // `crc` carries on over further bytes.
  crc = ~crc;
  for (char ch : bytes)
    crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The document's file format in the state's flags byte.
enum FormatFlag : quint8 { Utf8Flag = 4, ByteOrderMarkFlag = 8, LfFlag = 16 };

// Shift-JIS gives 0. The bits start at 4 because state() uses 1 and 2 of the same byte: a modified
// UTF-8 document with a byte order mark and LF gives 4 + 8 + 16 + 2 = 30.
quint8 formatFlags(const textfile::FileFormat& format) {
  if (format.encoding != textfile::Encoding::Utf8)
    return 0;
  return Utf8Flag | (format.byteOrderMark ? ByteOrderMarkFlag : 0) |
         (format.lineEnds == textfile::LineEnds::Lf ? LfFlag : 0);
}

textfile::FileFormat formatOf(quint8 flags) {
  if (!(flags & Utf8Flag))
    return textfile::FileFormat::shiftJis();
  return textfile::FileFormat::utf8(flags & ByteOrderMarkFlag, flags & LfFlag
                                                                   ? textfile::LineEnds::Lf
                                                                   : textfile::LineEnds::CrLf);
}

// A different class from the Writer of journalwriter.h. Including that header here would make the
// name ambiguous in the functions outside the unnamed namespace.
class Writer {
public:
  void u8(quint8 v) { m_bytes.append(char(v)); }
  void u16(quint16 v) { put(qToLittleEndian(v)); }
  void u32(quint32 v) { put(qToLittleEndian(v)); }
  void i64(qint64 v) { put(qToLittleEndian(v)); }
  void bytes(const QByteArray& b) {
    u32(quint32(b.size()));
    m_bytes.append(b);
  }
  void string(const QString& s) {
    // The count is in UTF-16 units, not bytes: a text of two units takes 4 + 4 = 8 bytes.
    u32(quint32(s.size()));
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
      m_bytes.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    } else {
      for (QChar c : s)
        u16(c.unicode());
    }
  }
  // Each mark takes 6 bytes, 4 for the index and 2 for the code; Reader::marked() counts on that
  // size.
  void marked(const MarkedText& t) {
    string(t.text);
    u32(quint32(t.marks.size()));
    for (const CodeMark& mark : t.marks) {
      u32(quint32(mark.index));
      u16(mark.code);
    }
  }
  void state(const State& s) {
    i64(s.changedAt);
    string(s.caption);
    u8(quint8((s.documentIsFile ? 1 : 0) | (s.modified ? 2 : 0) | formatFlags(s.format)));
    i64(s.anchor);
    i64(s.caret);
    i64(qint64(s.stamp.device));
    i64(qint64(s.stamp.inode));
    i64(s.stamp.size);
    i64(s.stamp.modifiedSeconds);
    i64(s.stamp.modifiedNanoseconds);
  }
  QByteArray& data() { return m_bytes; }

private:
  template <typename T> void put(T v) {
    m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  QByteArray m_bytes;
};

// Reads a payload; any read past its end or any value that makes no sense
// sets failed(), after which every read gives zero.
class Reader {
public:
  explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
  bool failed() const { return m_failed; }
  bool atEnd() const { return m_at == m_bytes.size(); }
  void fail() { m_failed = true; }

  quint8 u8() { return get<quint8>(); }
  quint16 u16() { return get<quint16>(); }
  quint32 u32() { return get<quint32>(); }
  qint64 i64() { return get<qint64>(); }
  QByteArray bytes() {
    const quint32 n = u32();
    // When the count itself could not be read, n is 0 but has() still refuses, because a failure
    // sticks.
    if (!has(n))
      return {};
    const QByteArray b = m_bytes.sliced(m_at, n).toByteArray();
    m_at += n;
    return b;
  }
  QString string() {
    const quint32 n = u32();
    // Widened to 64 bits first: a damaged count of 0x80000000 doubled in 32 bits would wrap to 0
    // and pass. Checking before the string is made also keeps a bad count from asking for a huge
    // allocation.
    if (!has(qint64(n) * 2))
      return {};
    QString s(qsizetype(n), Qt::Uninitialized);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
      std::memcpy(s.data(), m_bytes.data() + m_at, size_t(n) * 2);
      m_at += qsizetype(n) * 2;
    } else {
      for (quint32 i = 0; i < n; ++i)
        s[i] = QChar(u16());
    }
    return s;
  }
  MarkedText marked() {
    MarkedText t;
    t.text = string();
    const quint32 n = u32();
    if (!has(qint64(n) * 6))
      return {};
    t.marks.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
      const qsizetype index = u32();
      const quint16 code = u16();
      // Marks must rise strictly and lie inside the text: in a text of 3 units, 0 then 2 passes,
      // while 2 then 2, or an index of 3, fails. The loop still runs on after a failure, so
      // callers have to ask failed() before using the result.
      if (index >= t.text.size() || (!t.marks.empty() && index <= t.marks.back().index))
        fail();
      t.marks.push_back({index, code});
    }
    return t;
  }
  State state() {
    State s;
    s.changedAt = i64();
    s.caption = string();
    const quint8 flags = u8();
    s.documentIsFile = flags & 1;
    s.modified = flags & 2;
    s.format = formatOf(flags);
    s.anchor = i64();
    s.caret = i64();
    s.stamp.device = quint64(i64());
    s.stamp.inode = quint64(i64());
    s.stamp.size = i64();
    s.stamp.modifiedSeconds = i64();
    s.stamp.modifiedNanoseconds = i64();
    // Only negative positions are refused here; nothing compares them with the length of the
    // document's text.
    if (s.anchor < 0 || s.caret < 0)
      fail();
    return s;
  }

private:
  bool has(qint64 n) {
    // Compared with the bytes that remain rather than added to m_at, so a large n cannot overflow.
    if (!m_failed && n <= m_bytes.size() - m_at)
      return true;
    m_failed = true;
    return false;
  }
  template <typename T> T get() {
    if (!has(sizeof(T)))
      return T{};
    T v;
    // Copied rather than read through a cast pointer, since a value may start at any offset,
    // aligned or not.
    std::memcpy(&v, m_bytes.data() + m_at, sizeof v);
    m_at += sizeof v;
    return qFromLittleEndian(v);
  }

  QByteArrayView m_bytes;
  qsizetype m_at = 0;
  bool m_failed = false;
};

// The type and payload framed as a record: length, bytes, checksum.
QByteArray frame(Writer& content) {
  QByteArray& body = content.data();
  QByteArray out;
  out.reserve(body.size() + 8);
  // The length counts the type byte and payload, not itself or the checksum. An edit that inserts
  // nothing has 1 + 1 + 8 + 8 + 4 + 4 = 26 bytes, so its whole record takes 34.
  const quint32 n = qToLittleEndian(quint32(body.size()));
  out.append(reinterpret_cast<const char*>(&n), 4);
  out.append(body);
  // Taken while `out` holds just the length and the body, so a damaged length shows up as well.
  const quint32 crc = qToLittleEndian(crc32(out));
  out.append(reinterpret_cast<const char*>(&crc), 4);
  return out;
}

// Expects the type byte to be consumed already. On false, `base` may be partly filled.
bool parseBase(Reader& in, Base& base) {
  const quint8 flags = in.u8();
  base.fromFile = flags & 1;
  base.saved = flags & 2;
  if (base.fromFile) {
    base.file.path = in.string();
    base.file.size = in.i64();
    base.file.modifiedAt = in.i64();
    base.file.hash = in.bytes();
    base.file.length = in.i64();
    if (base.file.size < 0 || base.file.length < 0)
      in.fail();
  } else {
    base.texts[0] = in.marked();
  }
  base.texts[1] = in.marked();
  base.texts[2] = in.marked();
  base.state = in.state();
  // Bytes left over count as a malformed record too, not just bytes that are lacking.
  return !in.failed() && in.atEnd();
}

} // namespace

// Compares field by field, so a field added to State or FileStamp has to be added here to count.
bool operator==(const State& a, const State& b) {
  const FileStamp& s = a.stamp;
  const FileStamp& t = b.stamp;
  return a.changedAt == b.changedAt && a.caption == b.caption &&
         a.documentIsFile == b.documentIsFile && a.format == b.format && a.modified == b.modified &&
         a.anchor == b.anchor && a.caret == b.caret && s.device == t.device && s.inode == t.inode &&
         s.size == t.size && s.modifiedSeconds == t.modifiedSeconds &&
         s.modifiedNanoseconds == t.modifiedNanoseconds;
}

// For a document given by its file, texts[0] is empty, so the length comes from the file's entry.
qint64 Base::length(int area) const {
  return area == 0 && fromFile ? file.length : texts[size_t(area)].text.size();
}

const State& Contents::lastState() const {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // An edit's entry carries a default State that means nothing, so it has to be passed over.
    if (!it->isEdit)
      return it->state;
  }
  return base.state;
}

QByteArray fileHeader() {
  QByteArray header(kMagic, sizeof kMagic);
  const quint32 version = qToLittleEndian(kFormatVersion);
  header.append(reinterpret_cast<const char*>(&version), 4);
  return header;
}

QByteArray record(const Base& base) {
  Writer out;
  out.u8(BaseRecord);
  out.u8(quint8((base.fromFile ? 1 : 0) | (base.saved ? 2 : 0)));
  if (base.fromFile) {
    out.string(base.file.path);
    out.i64(base.file.size);
    out.i64(base.file.modifiedAt);
    out.bytes(base.file.hash);
    out.i64(base.file.length);
  } else {
    out.marked(base.texts[0]);
  }
  out.marked(base.texts[1]);
  out.marked(base.texts[2]);
  out.state(base.state);
  return frame(out);
}

QByteArray record(const Edit& edit) {
  // These checks vanish in builds without assertions; what holds at reading time are the range
  // checks in parse().
  Q_ASSERT(edit.area >= 0 && edit.area < kAreaCount);
  Q_ASSERT(edit.from >= 0 && edit.removed >= 0);
  Writer out;
  out.u8(EditRecord);
  out.u8(quint8(edit.area));
  out.i64(edit.from);
  out.i64(edit.removed);
  out.marked(edit.inserted);
  return frame(out);
}

QByteArray record(const State& state) {
  Writer out;
  out.u8(StateRecord);
  out.state(state);
  return frame(out);
}

// Over the text as a journal holds it (count and UTF-16 units), then its
// marks; the text's own units go in as they are, without a copy.
QByteArray textHash(const MarkedText& text) {
  // A strong hash, and the fastest Qt has: 60 ms for 20 MB of Japanese.
  QCryptographicHash hash(QCryptographicHash::Blake2b_256);
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    Writer count;
    count.u32(quint32(text.text.size()));
    hash.addData(count.data());
    hash.addData(
        QByteArrayView(reinterpret_cast<const char*>(text.text.utf16()), text.text.size() * 2));
  } else {
    Writer units;
    units.string(text.text);
    hash.addData(units.data());
  }
  // The marks need no count: the text's count comes first and fixes where the text ends, and the
  // marks run from there to the end.
  Writer marks;
  for (const CodeMark& mark : text.marks) {
    marks.u32(quint32(mark.index));
    marks.u16(mark.code);
  }
  hash.addData(marks.data());
  return hash.result();
}

Contents parse(QByteArrayView bytes) {
  Contents contents;
  // The size is checked first so that neither the comparison nor the version read below runs past
  // the end. Until a base is read, every return but the one for a newer version leaves the status
  // at NotAJournal.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return contents;
  const quint32 version = qFromLittleEndian<quint32>(bytes.data() + 8);
  if (version > kFormatVersion) {
    contents.status = Contents::Status::NewerVersion;
    return contents;
  }
  if (version < 1)
    return contents;
  std::array<qint64, kAreaCount> lengths{};
  qsizetype at = kHeaderSize;
  bool first = true;
  while (at < bytes.size()) {
    // The smallest record has 9 bytes: 4 of length, 1 of type and 4 of checksum.
    if (bytes.size() - at < 9)
      break;
    const quint32 n = qFromLittleEndian<quint32>(bytes.data() + at);
    // Added in 64 bits, as a length near the 32-bit limit would wrap and seem to fit.
    if (n < 1 || qint64(n) + 8 > bytes.size() - at)
      break;
    const QByteArrayView framed = bytes.sliced(at, 4 + qsizetype(n));
    if (qFromLittleEndian<quint32>(bytes.data() + at + 4 + n) != crc32(framed))
      break;
    const quint8 type = quint8(framed[4]);
    Reader in(framed.sliced(5));
    if (first) {
      if (type != BaseRecord || !parseBase(in, contents.base))
        return contents;
      for (int area = 0; area < kAreaCount; ++area)
        lengths[size_t(area)] = contents.base.length(area);
      contents.status = Contents::Status::Ok;
      first = false;
    } else if (type == EditRecord) {
      Contents::Entry entry;
      entry.isEdit = true;
      Edit& edit = entry.edit;
      edit.area = in.u8();
      edit.from = in.i64();
      edit.removed = in.i64();
      edit.inserted = in.marked();
      if (in.failed() || !in.atEnd() || edit.area >= kAreaCount)
        break;
      const qint64 length = lengths[size_t(edit.area)];
      // The order matters: once `from` is known to lie within the text, the subtraction cannot go
      // negative. With a length of 10 and `from` 8, removing 2 passes and removing 3 ends the
      // reading.
      if (edit.from < 0 || edit.removed < 0 || edit.from > length ||
          edit.removed > length - edit.from)
        break;
      // Later edits count from the text as this one leaves it: 10 units less 2 removed plus 5
      // inserted makes 13.
      lengths[size_t(edit.area)] += edit.inserted.text.size() - edit.removed;
      contents.entries.push_back(std::move(entry));
    } else if (type == StateRecord) {
      Contents::Entry entry;
      entry.state = in.state();
      if (in.failed() || !in.atEnd())
        break;
      contents.entries.push_back(std::move(entry));
    } else {
      // A second base ends the reading here, just as an unknown type does.
      break;
    }
    at += 8 + qsizetype(n);
    // Moves on only after a whole record was accepted, so a break above leaves it at the end of
    // the last good one, where Writer::resume() can cut the file.
    contents.goodLength = at;
  }
  contents.damaged = contents.goodLength < bytes.size();
  return contents;
}

} // namespace qm::journal
