#include "recovery/markedtextbridge.h"

#include "format/textfileformat.h"
#include "platform/textarea.h"

namespace qm::journal {

MarkedText markedRange(const TextArea& area, qsizetype from, qsizetype to) {
  return area.markedRange(from, to);
}

MarkedText markedText(const TextArea& area) {
  return area.markedText();
}

void loadMarkedText(TextArea& area, const MarkedText& text) {
  area.loadText(text);
}

MarkedText decodeFileBytes(QByteArrayView bytes) {
  return textfile::toText(textfile::normalize(bytes));
}

} // namespace qm::journal
