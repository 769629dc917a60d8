#include "platform/fontdialog.h"

#include "platform/modaldialog.h"

#include <climits>
#include <iterator>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>

namespace qm {

namespace {

struct NamedColor {
  const char* name;
  QRgb rgb;
};

// The sixteen standard colours, in the order font dialogs list them.
constexpr NamedColor kStandardColors[] = {
    {"黒", 0x000000},       {"マルーン", 0x800000}, {"緑", 0x008000},       {"オリーブ", 0x808000},
    {"ネイビー", 0x000080}, {"紫", 0x800080},       {"ティール", 0x008080}, {"灰色", 0x808080},
    {"シルバー", 0xC0C0C0}, {"赤", 0xFF0000},       {"ライム", 0x00FF00},   {"黄", 0xFFFF00},
    {"青", 0x0000FF},       {"フクシア", 0xFF00FF}, {"水色", 0x00FFFF},     {"白", 0xFFFFFF},
};
constexpr int kStandardCount = int(std::size(kStandardColors));

QIcon swatch(const QColor& color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// Qt's dialog has no names for its parts; it has two group boxes: the
// effects with their check boxes, and the sample with its line edit (checked
// on Qt 6.4.2; tst_qtassumptions fails should that change).
QGroupBox* effectsGroup(const QFontDialog* dialog) {
  for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
    if (group->findChild<QCheckBox*>() && group->layout())
      return group;
  }
  return nullptr;
}

QLineEdit* sampleEdit(const QFontDialog* dialog) {
  for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
    if (!group->findChild<QCheckBox*>()) {
      if (auto* edit = group->findChild<QLineEdit*>())
        return edit;
    }
  }
  return nullptr;
}

} // namespace

FontDialog::FontDialog(const QFont& font, const QColor& color, QWidget* parent)
    : QFontDialog(parent), m_font(font), m_color(color), m_colorBox(new QComboBox(this)) {
  setOption(DontUseNativeDialog);
  m_colorBox->setObjectName(QStringLiteral("colorBox"));
  for (const NamedColor& c : kStandardColors) {
    const QColor value = QColor::fromRgb(c.rgb);
    m_colorBox->addItem(swatch(value), QString::fromUtf8(c.name), value);
  }
  addColorBox();

  // Qt's dialog makes its three lists in this order: faces, styles, sizes,
  // and gives them no names to be found by (checked on Qt 6.4.2;
  // tst_qtassumptions fails should that change). Without them the style is
  // Qt's choice again.
  const QList<QListView*> lists = findChildren<QListView*>(QString(), Qt::FindDirectChildrenOnly);
  if (lists.size() == 3) {
    m_faces = lists[0];
    m_styles = lists[1];
    // Connected after Qt's own handlers, which run in the order they were
    // connected: runs once Qt has chosen a style.
    connect(m_styles->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FontDialog::styleShown);
  }
}

void FontDialog::setCurrentFont(const QFont& font) {
  m_wantedWeight = font.weight();
  m_wantedSlant = font.style() != QFont::StyleNormal;
  m_styleFace.clear();
  QFontDialog::setCurrentFont(font);
}

void FontDialog::styleShown(const QModelIndex& style) {
  if (!style.isValid() || m_choosingStyle)
    return;
  const QString face = m_faces->currentIndex().data().toString();
  if (face == m_styleFace) {
    // The user's own choice within the face.
    noteWantedStyle(face, style.data().toString());
    return;
  }
  m_styleFace = face;
  const QFont shown = QFontDatabase::font(face, style.data().toString(), 12);
  if (shown.weight() == m_wantedWeight && (shown.style() != QFont::StyleNormal) == m_wantedSlant)
    return;
  const QString closest = closestStyle(face);
  const QModelIndexList found = m_styles->model()->match(
      m_styles->model()->index(0, 0), Qt::DisplayRole, closest, 1, Qt::MatchExactly);
  if (found.isEmpty())
    return;
  m_choosingStyle = true;
  m_styles->setCurrentIndex(found.first());
  m_choosingStyle = false;
}

void FontDialog::noteWantedStyle(const QString& family, const QString& style) {
  const QFont font = QFontDatabase::font(family, style, 12);
  m_wantedWeight = font.weight();
  m_wantedSlant = font.style() != QFont::StyleNormal;
}

QString FontDialog::closestStyle(const QString& family) const {
  QString closest;
  int closestDistance = INT_MAX;
  for (const QString& style : QFontDatabase::styles(family)) {
    const QFont font = QFontDatabase::font(family, style, 12);
    const bool slant = font.style() != QFont::StyleNormal;
    const int distance = (slant != m_wantedSlant ? 1'000'000 : 0) +
                         qAbs(font.weight() - m_wantedWeight) * 100 + int(style.size());
    if (distance < closestDistance) {
      closest = style;
      closestDistance = distance;
    }
  }
  return closest;
}

void FontDialog::addColorBox() {
  auto* label = new QLabel(QStringLiteral("色(&C):"), this);
  label->setBuddy(m_colorBox);
  if (QGroupBox* effects = effectsGroup(this)) {
    effects->layout()->addWidget(label);
    effects->layout()->addWidget(m_colorBox);
  } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    // Should Qt's dialog ever change its layout, the box still gets a row.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(m_colorBox, row, 1);
  }

  QLineEdit* sample = sampleEdit(this);
  if (!sample)
    return;
  connect(m_colorBox, &QComboBox::currentIndexChanged, sample, [this, sample] {
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Text, shownColor());
    sample->setPalette(palette);
  });
}

void FontDialog::selectColor(const QColor& color) {
  // A colour outside the standard ones (the system's window-text colour, say)
  // gets an extra last entry of its own.
  while (m_colorBox->count() > kStandardCount)
    m_colorBox->removeItem(kStandardCount);
  int index = m_colorBox->findData(color);
  if (index < 0) {
    m_colorBox->addItem(swatch(color), color.name(), color);
    index = kStandardCount;
  }
  m_colorBox->setCurrentIndex(index);
}

QColor FontDialog::shownColor() const {
  return m_colorBox->currentData().value<QColor>();
}

bool FontDialog::execute() {
  // Open on the face the text is really shown in, not on a first choice
  // that this system lacks.
  QFont shown = m_font;
  shown.setFamilies({QFontInfo(m_font).family()});
  setCurrentFont(shown);
  selectColor(m_color);
  if (execModal(this) != Accepted)
    return false;
  m_font = keptFrom(selectedFont());
  m_color = shownColor();
  return true;
}

QFont FontDialog::keptFrom(const QFont& chosen) const {
  QFont kept;
  kept.setFamilies({chosen.family()});
  kept.setPixelSize(qMax(1, qRound(chosen.pointSizeF() * logicalDpiY() / 72.0)));
  kept.setBold(chosen.weight() > QFont::Normal);
  kept.setItalic(chosen.italic());
  kept.setUnderline(chosen.underline());
  kept.setStrikeOut(chosen.strikeOut());
  return kept;
}

} // namespace qm
