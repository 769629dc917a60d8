#pragma once

#include <QColor>
#include <vector>

class QTextBlock;

namespace qm {

// How a stretch of a block's text is inked when it is painted: a colour, a
// face drawn at the places of the laid-out glyphs (bold in the font's bold
// face, italic slanted about the baseline), a background behind its rows
// and a wavy line under them. None of it reaches the layout, so a change of
// ink costs a paint, not a layout, and styled text is laid out as fast as
// plain text: Qt 6.4 itemizes and shapes text apart at every change of
// format, even one of colour alone.
struct Ink {
  QColor colour; // invalid: the area's own text colour
  bool bold = false;
  bool italic = false;
  QColor background; // invalid: none, the area's own shows
  QColor wave;       // invalid: no wavy line

  bool isPlain() const {
    return !colour.isValid() && !bold && !italic && !background.isValid() && !wave.isValid();
  }
  friend bool operator==(const Ink& a, const Ink& b) {
    return a.colour == b.colour && a.bold == b.bold && a.italic == b.italic &&
           a.background == b.background && a.wave == b.wave;
  }
  friend bool operator!=(const Ink& a, const Ink& b) { return !(a == b); }
};

struct InkRun {
  int from = 0; // in the block's text
  int length = 0;
  Ink ink;

  friend bool operator==(const InkRun& a, const InkRun& b) {
    return a.from == b.from && a.length == b.length && a.ink == b.ink;
  }
  friend bool operator!=(const InkRun& a, const InkRun& b) { return !(a == b); }
};

// Runs sorted by position and apart; the text between them is inked in the
// area's text colour.
using InkRuns = std::vector<InkRun>;

// Where a text area finds the ink of the blocks it paints.
class BlockInk {
public:
  virtual ~BlockInk() = default;
  // The ink of `block`, or null for none. Runs may reach past the block's
  // end while an edit is being styled; what is past it is not drawn.
  virtual const InkRuns* inkOf(const QTextBlock& block) const = 0;
};

} // namespace qm
