#pragma once

// The recovery journal's file format. Widget-free.
//
// A journal is a header and then records: one base (the three texts as they
// stood at some moment, the document's text given either in full or as the
// file it was read from), then edits and states in the order they happened.
// Every record carries its length and a checksum, so that a record cut
// short by a crash, or damaged later, ends what can be read: everything
// before it still counts.
//
//   header: "QMJOURNL", u32 format version
//   record: u32 n, then n bytes (u8 type, payload), then u32 CRC-32 of the
//           length field and those n bytes
//
// Numbers are little-endian; texts are UTF-16 code units with a u32 count.

#include "format/codemarks.h"
#include "format/fileformat.h"
#include "format/filestamp.h"

#include <array>
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace qm::journal {

inline constexpr quint32 kFormatVersion = 1;

// The document area, then the top and bottom holding areas.
inline constexpr int kAreaCount = 3;

// What the window showed besides the texts.
struct State {
  // When a text or the document path last changed: milliseconds since 1970,
  // UTC.
  qint64 changedAt = 0;
  QString caption;
  // Whether the caption names the file Open read, and that file as it was
  // when it was opened or last saved (Save asks before it writes over
  // another program's changes).
  bool documentIsFile = false;
  FileStamp stamp;
  // How Save writes the document, so that a restored UTF-8 document is
  // saved as UTF-8. Kept in bits of the state's flags byte that journals
  // written before UTF-8 documents leave clear: Shift-JIS, CR LF.
  textfile::FileFormat format;
  bool modified = false;
  // The document's selection, as indices into its text.
  qint64 anchor = 0;
  qint64 caret = 0;
};
bool operator==(const State& a, const State& b);
inline bool operator!=(const State& a, const State& b) {
  return !(a == b);
}

// A file the document's text was read from, or saved to: what Open reads
// from it is the text, as long as it reads the same.
struct FileBase {
  QString path;
  qint64 size = 0;       // bytes of the file
  qint64 modifiedAt = 0; // milliseconds since 1970, UTC
  QByteArray hash;       // textHash() of the text read from it
  qint64 length = 0;     // characters of that text
};

struct Base {
  bool fromFile = false; // the document given by `file` rather than by texts[0]
  FileBase file;
  std::array<MarkedText, kAreaCount> texts;
  // The document is the text the last Save wrote: no change of it to lose
  // yet.
  bool saved = false;
  State state;

  qint64 length(int area) const;
};

struct Edit {
  int area = 0;
  qint64 from = 0;
  qint64 removed = 0;
  MarkedText inserted;
};

QByteArray fileHeader();
QByteArray record(const Base& base);
QByteArray record(const Edit& edit);
QByteArray record(const State& state);

// The hash that tells whether a file still reads as the text a base names
// it for, marks included.
QByteArray textHash(const MarkedText& text);

// A journal as far as it can be read.
struct Contents {
  enum class Status {
    Ok,           // a base and whatever records followed it intact
    NotAJournal,  // no header, or no intact base after it
    NewerVersion, // written by a newer version of the program
  };
  Status status = Status::NotAJournal;
  Base base;
  // The records after the base, edits and states in order; for each, edit
  // tells which of the two it is.
  struct Entry {
    bool isEdit = false;
    Edit edit;
    State state;
  };
  std::vector<Entry> entries;
  // Bytes from the start of the file to the end of the last intact record.
  qint64 goodLength = 0;
  // Whether bytes follow that cannot be read: a torn or damaged record.
  bool damaged = false;

  // The state after the last intact record.
  const State& lastState() const;
};

// Reads records as long as they are intact and make sense: an edit outside
// its text ends the reading as a damaged record does.
Contents parse(QByteArrayView bytes);

} // namespace qm::journal
