#pragma once

#include "format/codemarks.h"

namespace qm::journal {

bool sameMarkedText(const MarkedText& a, const MarkedText& b);
// `text` with `more` appended, marks and all.
void appendMarked(MarkedText& text, const MarkedText& more);

} // namespace qm::journal
