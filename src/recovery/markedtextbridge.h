#pragma once

// What the journal needs of the text area and the file decoder.

#include "recovery/markedtext.h"

#include <optional>

namespace qm {
class TextArea;
}

namespace qm::journal {

// The characters [from, to) of the area's text().
MarkedText markedRange(const TextArea& area, qsizetype from, qsizetype to);
MarkedText markedText(const TextArea& area);
void loadMarkedText(TextArea& area, const MarkedText& text);
// What Open reads from the file at `path`; nothing when it cannot be read
// (or is no regular file, or too large for Open).
std::optional<MarkedText> readTextFile(const QString& path);

} // namespace qm::journal
