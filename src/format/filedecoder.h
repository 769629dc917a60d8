#pragma once

#include "format/codemarks.h"
#include "format/fileformat.h"
#include "format/textdecoder.h"
#include "format/utf8decoder.h"

#include <optional>
#include <QByteArrayView>

namespace qm::textfile {

// A file's text and the format to write it back in.
struct LoadedText {
  MarkedText text;
  FileFormat format;
};

// Turns a file's bytes into its text piece by piece, as Decoder does, and
// decides on the way how the file is encoded: UTF-8 when it is UTF-8 text
// (see Utf8Decoder) with at least one character of more than one byte or a
// byte-order mark at its start; Shift-JIS otherwise, with the file format's
// rules (a file of ASCII alone reads the same either way and is Shift-JIS).
//
// The bytes are read as UTF-8 until they cannot be; a Shift-JIS file of
// Japanese text fails at its first Japanese character or soon after. From
// the first byte that was not ASCII they are then read again, as Shift-JIS:
// feed() and end() say when, and from where.
class FileDecoder {
public:
  explicit FileDecoder(qint64 expectedBytes = 0);

  // The next bytes of the file. A result of 0 or more asks for the file's
  // bytes again from that offset (into the whole file): they are fed next,
  // in place of what would have followed. This happens at most once.
  qint64 feed(QByteArrayView bytes);
  // The file has no more bytes. As feed(), it may ask for bytes again; after
  // they are fed, end() is called again.
  qint64 end();
  // The text of everything fed and its format, after end() asked for
  // nothing more. The decoder is spent afterwards.
  LoadedText finish();

private:
  qint64 toShiftJis();

  std::optional<Utf8Decoder> m_utf8;
  std::optional<Decoder> m_shiftJis;
};

// The text and format of a whole file's bytes, as FileDecoder gives them.
LoadedText decodeFile(QByteArrayView bytes);

} // namespace qm::textfile
