#pragma once

#include "format/progress.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

// Reading wiki markup: what each stretch of a text is (a heading, a link's
// target, a template's name, a comment...), and which marks have no partner.
// One scanner serves both the highlighting of the text area and the outline
// of the article.
//
// The text is read line by line, left to right, in one pass with no look
// back: what a line starts inside (a comment, a template, a table opened
// above it) is its entry State, and scanning a line gives the state it
// leaves for the next. A text area can so style any stretch of the text
// from the state at its start, and keep the state at each stretch's end.
namespace qm::markup {

// What a stretch of text is. Stretches may overlap (a link inside bold
// text); a later one in a scan's list says more than an earlier one.
enum class Style : quint8 {
  Heading,        // the whole line; Span::level says which
  LinkBracket,    // [[ | ]]
  LinkTarget,     // the page linked to
  LinkLabel,      // what the link shows
  FileTarget,     // [[ファイル:…]], [[画像:…]], [[File:…]], [[Image:…]]
  CategoryTarget, // [[Category:…]], [[カテゴリ:…]]
  ExternalUrl,    // [url …] and a bare http(s):// or ftp:// address
  ExternalLabel,  // […  label]
  TemplateBracket,
  TemplateName,
  TemplatePipe,   // | and the = after a parameter's name
  ParameterName,  // |name= in a template
  Parameter,      // {{{1}}}
  Bold,
  Italic,
  Emphasis,       // the quotes themselves
  Comment,        // <!-- … -->
  Verbatim,       // the body of nowiki, pre, math, syntaxhighlight, source
  Tag,            // an HTML or extension tag, ref among them
  TableMark,      // {| |- |+ | ! || !! |} at their places
  ListMark,       // * # : ; at a line's start
  Signature,      // ~~~ ~~~~ ~~~~~
  MagicWord,      // __TOC__, __NOTOC__, …
  CharacterRef,   // &#8211; &amp;
  Redirect,       // #REDIRECT, #転送
  Unbalanced,     // a mark without its partner
};
constexpr int kStyles = int(Style::Unbalanced) + 1;

struct Span {
  qsizetype from = 0;
  qsizetype length = 0;
  Style style = Style::Heading;
  quint8 level = 0; // a heading's
};

// What a line starts inside: the constructs still open, innermost last,
// and bold or italic text (which only a soft break carries on; a line break
// ends them). Equal states, equal scans.
struct State {
  QByteArray frames;
  quint8 emphasis = 0;

  bool operator==(const State& other) const {
    return emphasis == other.emphasis && frames == other.frames;
  }
  bool operator!=(const State& other) const { return !(*this == other); }
};

// An opening mark still open where the scanned text ends: its partner, if
// any, lies further on. `depth` is how many frames were open below it.
struct Opening {
  qsizetype from = 0;
  qsizetype length = 0;
  int depth = 0;
};

struct Scan {
  State end;
  // The fewest of the entry state's frames that stayed open all through the
  // text: a frame open at depth d before the text is closed in it when
  // lowest <= d.
  int lowest = 0;
  // Openings left open, in the order of the text.
  std::vector<Opening> open;
};

// Where the text's lines are: whether its first line starts at its start
// (false after a soft break, where a stored line goes on) and whether its
// last line ends at its end.
struct Bounds {
  bool startsLine = true;
  bool endsLine = true;
};

// Scans `text`, which starts in `in`. Lines end at "\n", U+2028 and
// U+2029. When `spans` is given, what each stretch is goes there, in
// positions of `text`, each opening or closing mark without a partner in
// this text as Style::Unbalanced (openings that may find theirs further on
// are left in Scan::open instead).
Scan scan(QStringView text, const State& in, Bounds bounds, std::vector<Span>* spans);

// A heading of the text: its level, where its line is and its text
// between the equals signs, trimmed.
struct Heading {
  int level = 0;
  qsizetype lineFrom = 0;
  qsizetype lineTo = 0;
  qsizetype textFrom = 0;
  qsizetype textTo = 0;
};

// The heading level of the line `line` (without its line break), 0 when it
// is none; `textFrom`, `textTo` get its text's bounds.
int headingLevel(QStringView line, qsizetype* textFrom = nullptr, qsizetype* textTo = nullptr);

// A heading's text as the wiki shows it: links as their labels (or
// targets), external links as their labels, no quotes for bold and italic,
// no comments, references or tags. Templates stay as written: what they
// show is the wiki's to know.
QString shownText(QStringView markup);

// The whole text read at once: its headings (outside comments, nowiki and
// pre) and every mark without a partner, each in text order.
struct Outline {
  std::vector<Heading> headings;
  std::vector<Span> unbalanced;
};
Outline outline(QStringView text);
// The same, a piece at a time: `progress` hears how many characters are
// read (a stop asked for is not heard: the outline is read whole).
Outline outline(QStringView text, const Progress& progress);

} // namespace qm::markup
