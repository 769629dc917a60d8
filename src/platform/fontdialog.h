#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>

class QComboBox;

namespace qm {

// The font dialog: face, style, size, the effects strikeout and underline,
// and a text colour, which Qt's own font dialog lacks and which sits here in
// its effects group as one of the sixteen standard colours. It keeps the
// font and colour last confirmed and opens on them again.
//
// Sizes are chosen in points but kept in pixels, as the text areas' fonts
// are given, so that confirming a font unchanged gives back the same height.
class FontDialog : public QFontDialog {
  Q_OBJECT
public:
  FontDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

  // Shows the dialog on the kept font and colour. On confirmation keeps the
  // chosen face, size, bold (any weight above normal), italic, underline,
  // strikeout and colour, and returns true; on cancel keeps what it had.
  bool execute();

  QFont keptFont() const { return m_font; }
  QColor keptColor() const { return m_color; }

  // The colour box, for whoever drives the dialog.
  QComboBox* colorBox() const { return m_colorBox; }

private:
  void addColorBox();
  void selectColor(const QColor& color);
  QColor shownColor() const;
  QFont keptFrom(const QFont& chosen) const;

  QFont m_font;
  QColor m_color;
  QComboBox* m_colorBox;
};

} // namespace qm
