#pragma once

// What the journal needs of the text area and the file decoder.

#include "recovery/markedtext.h"

#include <QByteArrayView>

namespace qm {
class TextArea;
}

namespace qm::journal {

// The characters [from, to) of the area's text().
MarkedText markedRange(const TextArea& area, qsizetype from, qsizetype to);
MarkedText markedText(const TextArea& area);
void loadMarkedText(TextArea& area, const MarkedText& text);
// What Open makes of a file's bytes.
MarkedText decodeFileBytes(QByteArrayView bytes);

} // namespace qm::journal
