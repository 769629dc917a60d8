#include "window/quillmark.h"

#include "document/documentfile.h"
#include "format/cp932.h"
#include "platform/datesep.h"
#include "platform/inputmethod.h"
#include "platform/textarea.h"
#include "recovery/journal.h"
#include "window/findcommands.h"
#include "window/shortcutrouter.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLocale>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

#include "resources/quillmark.xpm"

const char* const kInitialCaption = "WIKIPEDIA The Free Encyclopedia";

// Client area at 96 dpi: 25 pixels for the top holding area, 26 for the
// bottom one, the rest for the document.
constexpr int kClientWidth = 611;
constexpr int kClientHeight = 617;
constexpr int kTopAreaHeight = 25;
constexpr int kBottomAreaHeight = 26;

// The designed faces first, then what a Debian desktop has instead.
QFont documentFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(19);
  return font;
}

QFont holdingAreaFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(13);
  return font;
}

} // namespace

QIcon TQuillmark::icon() {
  return QIcon(QPixmap(quillmark_xpm));
}

TQuillmark::TQuillmark(QWidget* parent) : QMainWindow(parent) {
  qm::cp932::prepareTablesInBackground();
  setObjectName(QStringLiteral("Quillmark"));
  // The caption shows the document's path, whatever changes it.
  m_file = new qm::DocumentFile(QLatin1String(kInitialCaption), this);
  setWindowTitle(m_file->path());
  connect(m_file, &qm::DocumentFile::pathChanged, this, &QWidget::setWindowTitle);
  setWindowIcon(icon());
  // Files dropped anywhere on it are opened (dropcommands.cpp).
  setAcceptDrops(true);

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);

  createTextAreas();
  m_router = new qm::ShortcutRouter({}, this);
  m_router->watch(this);
  for (qm::TextArea* area : {Memo1, Memo2, Memo3})
    m_router->watch(area);
  createMenus();
  m_findCommands = new qm::FindCommands(Memo1, m_router, this);

  m_dateSeparator = qm::dateSeparator(QLocale::system());

  move(191, 106);
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
  Memo1->setFocus(Qt::OtherFocusReason);
}

TQuillmark::~TQuillmark() = default;

qm::journal::Journaled TQuillmark::journaled() const {
  return {{Memo1, Memo2, Memo3}, m_file};
}

void TQuillmark::createTextAreas() {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto makeArea = [client](const char* name) {
    auto* area = new qm::TextArea(client);
    area->setObjectName(QLatin1String(name));
    area->setAcceptDrops(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
  };
  Memo1 = makeArea("Memo1");
  Memo2 = makeArea("Memo2");
  Memo3 = makeArea("Memo3");

  Memo1->setFont(documentFont());
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(Memo1, &qm::TextArea::focusGained, this,
          [this] { qm::switchInputMethodToHiragana(Memo1); });

  for (qm::TextArea* holding : {Memo2, Memo3}) {
    holding->setFont(holdingAreaFont());
    holding->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  Memo2->setFixedHeight(kTopAreaHeight);
  Memo3->setFixedHeight(kBottomAreaHeight);

  layout->addWidget(Memo2);
  layout->addWidget(Memo1, 1);
  layout->addWidget(Memo3);
  setCentralWidget(client);

  setTabOrder(Memo1, Memo2);
  setTabOrder(Memo2, Memo3);
}

void TQuillmark::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange)
    m_dateSeparator = qm::dateSeparator(QLocale::system());
  QMainWindow::changeEvent(event);
}
