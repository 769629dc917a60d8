/*
 * Compares and joins marked texts, with the marks counting as part of the content.
 */
#include "recovery/markedtext.h"

namespace qm::journal {

bool sameMarkedText(const MarkedText& a, const MarkedText& b) {
  return a.text == b.text && a.marks == b.marks;
}

void appendMarked(MarkedText& text, const MarkedText& more) {
  text.append(more);
}

} // namespace qm::journal
