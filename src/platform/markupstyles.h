#pragma once

#include "markup/wikiscan.h"
#include "platform/blockink.h"

#include <QPalette>
#include <array>

namespace qm {

// How each kind of wiki markup looks on screen, readable on the palette's
// background, light or dark. Ordinary text takes no style at all: it keeps
// the text area's own colour, the one the font dialog sets.
//
// A style is ink (blockink.h), drawn when the text is painted: no style
// reaches the layout.
class MarkupStyles {
public:
  explicit MarkupStyles(const QPalette& palette);

  const Ink& ink(markup::Style style, int level = 0) const;

private:
  std::array<Ink, markup::kStyles> m_inks;
  std::array<Ink, 7> m_headingInks;
};

} // namespace qm
