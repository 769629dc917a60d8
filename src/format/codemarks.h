#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// A character keeps the code page 932 code it had in its file when that code
// is not the one the encoder would choose for it by itself:
// - a raw byte that is no character, carried in the text as the escape
//   U+F700 + byte: its code is the byte;
// - a character with two codes (the NEC and IBM duplicates) read from the
//   code that is not its preferred one: its code is lead << 8 | trail.
// Only a marked escape is written as a raw byte; an escape without its mark
// (typed, or pasted from another program) is a character like any other
// that the code page cannot hold.
namespace qm {

struct CodeMark {
  qsizetype index; // into the text the mark belongs to
  quint16 code;
};

inline bool operator==(const CodeMark& a, const CodeMark& b) {
  return a.index == b.index && a.code == b.code;
}
inline bool operator!=(const CodeMark& a, const CodeMark& b) {
  return !(a == b);
}

// Sorted by index, at most one mark per index.
using CodeMarks = std::vector<CodeMark>;

struct MarkedText {
  QString text;
  CodeMarks marks;

  // Appends `more`, its marks moved along with it.
  void append(const MarkedText& more) {
    const qsizetype shift = text.size();
    text += more.text;
    marks.reserve(marks.size() + more.marks.size());
    for (const CodeMark& mark : more.marks)
      marks.push_back({mark.index + shift, mark.code});
  }
};

} // namespace qm
