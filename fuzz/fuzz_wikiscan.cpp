// Reading arbitrary wiki-ish text: the input is UTF-8 (invalid bytes become
// replacement characters), so that marks, Japanese text and line breaks of
// every kind occur.
//
// Checks that every stretch lies in the text; that reading the text in two
// pieces, the second from the state the first left, ends in the same state
// as reading it whole (how a text area reads one stored block at a time);
// and that the outline's headings and marks lie in the text, in order.
// libFuzzer's time limit per input catches a scan that is not linear.

#include "markup/wikiscan.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qm::markup;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  std::vector<Span> spans;
  const Scan whole = scan(text, State{}, Bounds{}, &spans);
  for (const Span& span : spans)
    check(span.from >= 0 && span.length >= 0 && span.from + span.length <= text.size(),
          "a stretch lies in the text");
  for (const Opening& opening : whole.open)
    check(opening.from >= 0 && opening.from + opening.length <= text.size(),
          "an opening lies in the text");

  const qsizetype cut = text.indexOf(u'\n');
  if (cut >= 0) {
    const Scan head = scan(QStringView(text).left(cut), State{}, Bounds{true, true}, nullptr);
    const Scan tail = scan(QStringView(text).mid(cut + 1), head.end, Bounds{true, true}, nullptr);
    check(tail.end == whole.end, "two pieces end in the state of the whole");
    check(tail.lowest <= int(head.end.frames.size()), "lowest within the entry state");
  }

  const Outline outline = qm::markup::outline(text);
  qsizetype last = -1;
  for (const Heading& heading : outline.headings) {
    check(heading.level >= 1 && heading.level <= 6, "a heading's level");
    check(heading.lineFrom > last && heading.textFrom >= heading.lineFrom &&
              heading.textTo <= heading.lineTo && heading.lineTo <= text.size(),
          "headings in order, in their lines");
    last = heading.lineFrom;
  }
  last = -1;
  for (const Span& mark : outline.unbalanced) {
    check(mark.from >= last && mark.from + mark.length <= text.size(), "marks in order");
    last = mark.from;
  }
  return 0;
}
