/*
 * Hands marked texts between the journal and a text area or a file by plain forwarding.
 */
#include "recovery/markedtextbridge.h"

#include "format/textfile.h"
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

std::optional<MarkedText> readTextFile(const QString& path) {
  textfile::ReadResult read = textfile::readFile(path, textfile::kDefaultSizeLimit);
  if (!read.ok())
    return std::nullopt;
  // A member of a local is not moved implicitly on return; without std::move the text would be
  // copied.
  return std::move(read.text);
}

} // namespace qm::journal
