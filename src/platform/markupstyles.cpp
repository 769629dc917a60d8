#include "platform/markupstyles.h"

#include <QFont>

namespace qm {

namespace {

using markup::Style;

struct Look {
  Style style;
  QRgb color; // on a light background
  bool italic = false;
};

// The colours of the wiki's own pages where there are any (links #0645ad),
// the rest told apart by hue.
constexpr Look kLooks[] = {
    {Style::LinkBracket, 0x5a6f8f},  {Style::LinkTarget, 0x0645ad},
    {Style::LinkLabel, 0x0b6e69},    {Style::FileTarget, 0x7b3fa0},
    {Style::CategoryTarget, 0x8a5a00}, {Style::ExternalUrl, 0x3366bb},
    {Style::ExternalLabel, 0x0b6e69}, {Style::TemplateBracket, 0xa11d8f},
    {Style::TemplateName, 0xa11d8f}, {Style::TemplatePipe, 0xc2185b},
    {Style::ParameterName, 0x6a1b9a}, {Style::Parameter, 0xd35400},
    {Style::Emphasis, 0x808080},     {Style::Comment, 0x72777d, true},
    {Style::Verbatim, 0x6d4c41},     {Style::Tag, 0x2e7d32},
    {Style::TableMark, 0xc62828}, {Style::ListMark, 0xad1457},
    {Style::Signature, 0x00695c}, {Style::MagicWord, 0x4527a0},
    {Style::CharacterRef, 0x00838f}, {Style::Redirect, 0xb71c1c},
};

// The same hue, light enough to read on a dark background.
QColor forBackground(QRgb rgb, bool dark) {
  const QColor color = QColor::fromRgb(rgb);
  if (!dark)
    return color;
  int h, s, l;
  color.getHsl(&h, &s, &l);
  return QColor::fromHsl(h, s, std::max(l, 255 - l / 2));
}

} // namespace

MarkupStyles::MarkupStyles(const QPalette& palette) {
  const bool dark = palette.color(QPalette::Base).lightness() < 128;
  for (const Look& look : kLooks) {
    Ink& ink = m_inks[size_t(look.style)];
    ink.colour = forBackground(look.color, dark);
    ink.italic = look.italic;
  }
  m_inks[size_t(Style::Bold)].bold = true;
  m_inks[size_t(Style::Italic)].italic = true;
  // Only the wavy line: the mark keeps the look of what it is.
  m_inks[size_t(Style::Unbalanced)].wave = dark ? QColor(0xff6e6e) : QColor(0xd50000);
  // Headings bold on a band that is strongest for the highest level.
  const QColor band = forBackground(0x1a4a8a, dark);
  for (int level = 1; level <= 6; ++level) {
    Ink& ink = m_headingInks[size_t(level)];
    ink.colour = band;
    ink.bold = true;
    ink.background = band;
    ink.background.setAlpha(60 - level * 8);
  }
  m_inks[size_t(Style::Heading)] = m_headingInks[2];
}

const Ink& MarkupStyles::ink(markup::Style style, int level) const {
  if (style == Style::Heading && level >= 1 && level <= 6)
    return m_headingInks[size_t(level)];
  return m_inks[size_t(style)];
}

} // namespace qm
