#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// How a text is laid into the blocks of a QTextDocument.
//
// Loaded text goes into blocks of several lines each. Every block costs the
// document far more than its characters do (a node in two trees, its
// fragments, a walk over the cursors on every insertion: 80 % of the time a
// bare QPlainTextEdit takes to load a large article), so joining the lines
// of a block with line separators, which the layout breaks lines at and the
// document model hands out as line breaks, makes a large file load about
// twice as fast. A key typed lays out its whole block again, so blocks of
// joined lines stay small: with a few hundred characters a key costs about a
// millisecond.
//
// A line longer than kBlockChars starts a block of its own, so that a key
// typed in it lays out that line and no joined neighbours, and its rows
// break only at the right edge, as the line's own.
//
// A line longer than kLongLine goes into blocks of kPieceChars characters
// joined by soft breaks (document/softbreaks.h): in one block, every key
// typed in a line of 100,000 characters would lay out all of it (a quarter
// of a second and more), and a line of millions would take the layout
// gigabytes. Every line up to kLongLine (the default line-length limit of
// Kate, far beyond any paragraph of prose) stays whole, so that its rows are
// those of the line; a row of a longer line may end where one of its pieces
// does. The price is the layout of the whole line on every key typed in it
// (Qt 6.4 shapes Japanese text run by script run, a few characters each):
// in a line of 10,000 Japanese characters about 6 ms, of 1,000 about 2 ms.
namespace qm::blocks {

// A line break inside a block.
constexpr char16_t kJoinedBreak = u'\u2028';
constexpr qsizetype kBlockChars = 250;
constexpr qsizetype kLongLine = 10000;
// About what a block of joined lines comes to (kBlockChars and the rest of
// the line that reaches it), so that a file without line breaks makes no
// more blocks than one of the same size with them.
constexpr qsizetype kPieceChars = 300;

// Characters put into the document between two looks at the progress of a
// load: small enough that the window repaints and a cancel is heard within a
// moment, large enough that the pieces cost nothing.
constexpr qsizetype kLoadPiece = 256 * 1024;

// Whether `c` ends a block of a document.
bool breaksBlock(char16_t c);

// Whether a soft break may go before text[at]: never inside a surrogate
// pair, nor between a character and the marks, joiners and variation
// selectors that belong to it, which the layout would then draw apart.
bool splitsWell(QStringView text, qsizetype at);

// Where the soft breaks go in `text`: every kPieceChars characters or a
// little after, counted from `first` on.
template <typename Cut> void cutsIn(QStringView text, qsizetype first, Cut cut) {
  for (qsizetype at = first; at < text.size(); at += kPieceChars) {
    while (at < text.size() && !splitsWell(text, at))
      ++at;
    if (at >= text.size())
      return;
    cut(at);
  }
}

// Where the piece of a load that starts at `from` ends: never between the
// halves of a CR LF or of a surrogate pair, which would split a line break
// or a character in two.
qsizetype pieceEnd(const QString& text, qsizetype from);

// The document's text as the text it stands for: block breaks and joined
// breaks become "\n" (soft breaks must be gone already).
QString fromDocumentText(QString text);

// Turns a text into what goes into the document, a piece at a time.
class LoadedBlocks {
public:
  // Text for the document, and whether a soft break follows it; the text
  // lasts until the next convert().
  struct Part {
    QString text;
    bool softBreak = false;
  };

  // The characters [from, to) of `all`; the pieces come in order and end
  // where pieceEnd() says.
  std::vector<Part> convert(QStringView all, qsizetype from, qsizetype to);

  // The document positions of the soft breaks.
  std::vector<int> softBreaks() { return std::move(m_soft); }

private:
  void line(QStringView all, qsizetype start, qsizetype end, bool complete);
  void append(QStringView text);
  void put(char16_t c);
  void softBreak();
  void finishPart(bool softBreak);
  void endBlock();

  std::vector<Part> m_parts;
  QString m_out;
  char16_t* m_to = nullptr;
  qsizetype m_partStart = 0;
  std::vector<int> m_soft;
  qsizetype m_chars = 0;
  qint64 m_position = 0;
  qsizetype m_lineChars = 0;
  bool m_lineKnown = false;
  bool m_long = false;
};

} // namespace qm::blocks
