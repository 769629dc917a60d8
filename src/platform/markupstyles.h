#pragma once

#include "markup/wikiscan.h"

#include <QPalette>
#include <QTextCharFormat>
#include <array>

namespace qm {

// How each kind of wiki markup looks on screen, readable on the palette's
// background, light or dark. Ordinary text takes no format at all: it keeps
// the text area's own colour, the one the font dialog sets.
class MarkupStyles {
public:
  explicit MarkupStyles(const QPalette& palette);

  const QTextCharFormat& format(markup::Style style, int level = 0) const;

private:
  std::array<QTextCharFormat, markup::kStyles> m_formats;
  std::array<QTextCharFormat, 7> m_headings;
};

} // namespace qm
