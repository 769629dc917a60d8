#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>

class QAbstractItemView;
class QComboBox;
class QModelIndex;

namespace qm {

// The font dialog: face, style, size, the effects strikeout and underline,
// and a text colour, which Qt's own font dialog lacks and which sits here in
// its effects group as one of the sixteen standard colours. It keeps the
// font and colour last confirmed and opens on them again.
//
// Sizes are chosen in points but kept in pixels, as the text areas' fonts
// are given, so that confirming a font unchanged gives back the same height.
//
// A face chosen in the list keeps the weight and slant of the style shown
// before, whatever the new face calls that style: Qt's dialog looks for the
// old style's name only, and where the face has no such name (DejaVu Sans
// Mono has "Book", not "Regular") it takes the first style listed, which may
// be "Oblique" (checked on Qt 6.4.2; tst_plainediting's
// fontFaceKeepsTheStyle shows the fault should the fix stop working). Among
// styles alike the one with the plainest name wins ("Book" over
// "Condensed").
class FontDialog : public QFontDialog {
  Q_OBJECT
public:
  FontDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

  // Shows the dialog on the kept font and colour. On confirmation keeps the
  // chosen face, size, bold (any weight above normal), italic, underline,
  // strikeout and colour, and returns true; on cancel keeps what it had.
  bool execute();

  // Shows `font` as the dialog's choice, as QFontDialog's does; its weight
  // and slant become the style a face chosen afterwards keeps.
  void setCurrentFont(const QFont& font);

  QFont keptFont() const { return m_font; }
  QColor keptColor() const { return m_color; }

  // The colour box, for whoever drives the dialog.
  QComboBox* colorBox() const { return m_colorBox; }

private:
  void addColorBox();
  void selectColor(const QColor& color);
  QColor shownColor() const;
  QFont keptFrom(const QFont& chosen) const;
  void styleShown(const QModelIndex& style);
  void noteWantedStyle(const QString& family, const QString& style);
  QString closestStyle(const QString& family) const;

  QFont m_font;
  QColor m_color;
  QComboBox* m_colorBox;

  // Qt's face and style lists, and the weight and slant the style list
  // should keep across a change of face. m_styleFace is the face the style
  // list last showed.
  QAbstractItemView* m_faces = nullptr;
  QAbstractItemView* m_styles = nullptr;
  QString m_styleFace;
  int m_wantedWeight = QFont::Normal;
  bool m_wantedSlant = false;
  bool m_choosingStyle = false;
};

} // namespace qm
