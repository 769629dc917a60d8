/*
 * Builds the main window and ties its parts together. The constructor makes the file object and
 * the three text areas first, then the shortcut router that watches them, then the menus, and last
 * the find and outline commands, which are handed the document area and the router. Those pointers
 * must be set by then, so the order of these steps matters. The date separator is cached here and
 * read again when the locale changes.
 */
#include "window/quillmark.h"

#include "document/documentfile.h"
#include "format/cp932.h"
#include "platform/datesep.h"
#include "platform/inputmethod.h"
#include "platform/markuphighlighter.h"
#include "platform/textarea.h"
#include "recovery/journal.h"
#include "window/findcommands.h"
#include "window/outlinecommands.h"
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
  // A size in pixels does not grow with the screen's dpi setting, as one in points would.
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

// Needs a running QGuiApplication, as a QPixmap cannot be made without one.
QIcon TQuillmark::icon() {
  return QIcon(QPixmap(quillmark_xpm));
}

TQuillmark::TQuillmark(QWidget* parent) : QMainWindow(parent) {
  qm::cp932::prepareTablesInBackground();
  setObjectName(QStringLiteral("Quillmark"));
  // The caption shows the document's path, whatever changes it.
  m_file = new qm::DocumentFile(QLatin1String(kInitialCaption), this);
  // The signal tells of later changes only, so the first caption is set by hand.
  setWindowTitle(m_file->path());
  connect(m_file, &qm::DocumentFile::pathChanged, this, &QWidget::setWindowTitle);
  setWindowIcon(icon());
  // Files dropped anywhere on it are opened (dropcommands.cpp).
  setAcceptDrops(true);

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);

  createTextAreas();
  // Starts without items: until addItems brings some, the router owns no key and refuses no claim.
  m_router = new qm::ShortcutRouter({}, this);
  m_router->watch(this);
  // An event filter sees the events of the object it is installed on. A focused area could accept
  // a key before the window is asked, so each area is watched as well.
  for (qm::TextArea* area : {m_documentArea, m_topHoldingArea, m_bottomHoldingArea})
    m_router->watch(area);
  createMenus();
  m_findCommands = new qm::FindCommands(m_documentArea, m_router, this);
  m_outlineCommands = new qm::OutlineCommands(m_documentArea, m_router, this);

  m_dateSeparator = qm::dateSeparator(QLocale::system());

  move(191, 106);
  // The menu bar takes its height from the window's own, so it is added here to leave the client
  // area its full 617 pixels.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  m_documentArea->setFocus(Qt::OtherFocusReason);
}

TQuillmark::~TQuillmark() = default;

// Hands out the window's own objects, in the order Memo1, Memo2, Memo3; the result is of use only
// while the window lives.
qm::journal::Journaled TQuillmark::journaled() const {
  return {{m_documentArea, m_topHoldingArea, m_bottomHoldingArea}, m_file};
}

void TQuillmark::createTextAreas() {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  // Without margins and spacing the areas fill the client exactly: at the first size, 617 - 25 -
  // 26 leaves 566 pixels for the document.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto makeArea = [client](const char* name) {
    auto* area = new qm::TextArea(client);
    area->setObjectName(QLatin1String(name));
    // An area that takes no drops lets a drag pass to its parents, and so to the window, which
    // accepts it.
    area->setAcceptDrops(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
  };
  m_documentArea = makeArea("Memo1");
  m_topHoldingArea = makeArea("Memo2");
  m_bottomHoldingArea = makeArea("Memo3");

  m_documentArea->setFont(documentFont());
  // The article's markup in styles; the holding areas hold snippets as
  // plain text.
  new qm::MarkupHighlighter(m_documentArea);
  m_documentArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Connected before the constructor sets the focus, so the first focus counts too.
  connect(m_documentArea, &qm::TextArea::focusGained, this,
          [this] { qm::switchInputMethodToHiragana(m_documentArea); });

  for (qm::TextArea* holding : {m_topHoldingArea, m_bottomHoldingArea}) {
    holding->setFont(holdingAreaFont());
    holding->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  m_topHoldingArea->setFixedHeight(kTopAreaHeight);
  m_bottomHoldingArea->setFixedHeight(kBottomAreaHeight);

  layout->addWidget(m_topHoldingArea);
  layout->addWidget(m_documentArea, 1);
  layout->addWidget(m_bottomHoldingArea);
  setCentralWidget(client);

  // Tab goes from the document to the top area and then the bottom one, which differs from their
  // order on the screen.
  setTabOrder(m_documentArea, m_topHoldingArea);
  setTabOrder(m_topHoldingArea, m_bottomHoldingArea);
}

void TQuillmark::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange)
    m_dateSeparator = qm::dateSeparator(QLocale::system());
  QMainWindow::changeEvent(event);
}
