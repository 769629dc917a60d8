#pragma once

#include <QtGlobal>

namespace qm::textfile {

// How a document's file is written: what Open found in it, and what Save
// writes back. Shift-JIS, the program's own format, is always CR LF without
// a byte-order mark; a UTF-8 file keeps its mark and its line ends.
enum class Encoding : quint8 { ShiftJis, Utf8 };
enum class LineEnds : quint8 { CrLf, Lf };

struct FileFormat {
  Encoding encoding = Encoding::ShiftJis;
  bool byteOrderMark = false;
  LineEnds lineEnds = LineEnds::CrLf;

  static constexpr FileFormat shiftJis() { return {}; }
  static constexpr FileFormat utf8(bool mark, LineEnds ends) {
    return {Encoding::Utf8, mark, ends};
  }
};

inline bool operator==(const FileFormat& a, const FileFormat& b) {
  return a.encoding == b.encoding && a.byteOrderMark == b.byteOrderMark && a.lineEnds == b.lineEnds;
}
inline bool operator!=(const FileFormat& a, const FileFormat& b) {
  return !(a == b);
}

} // namespace qm::textfile
