/*
 * Supplies the baseline window and the description of the editor it is built from. A real editor
 * window is shown once and its resolved fonts, client size and menu captions go into a Look. That
 * can travel to a child process as one string and be parsed back there. The window constructor
 * then reads the Look to set up three plain text edits of matching size and face.
 */
#include "barewindow.h"

#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <QAction>
#include <QFontInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace bench {

namespace {

// QFontInfo reports the font actually matched, not the one requested. Family and pixel size alone
// are carried over, which are also the two values toArgument() writes for each font.
QFont resolved(const QFont& font) {
  QFont face(QFontInfo(font).family());
  face.setPixelSize(QFontInfo(font).pixelSize());
  return face;
}

} // namespace

Look Look::ofEditor() {
  TQuillmark window;
  showExposed(&window);
  QStringList menus;
  for (const QAction* menu : window.menuBar()->actions())
    menus.append(menu->text());
  return {resolved(qmtest::documentArea(&window)->font()),
          resolved(qmtest::topHoldingArea(&window)->font()), window.centralWidget()->size(), menus};
}

QString Look::toArgument() const {
  // The order must match the indexes in fromArgument(). The captions go last because their number
  // varies.
  const QStringList parts{document.family(),
                          QString::number(document.pixelSize()),
                          holding.family(),
                          QString::number(holding.pixelSize()),
                          QString::number(client.width()),
                          QString::number(client.height())};
  return (parts + menus).join(QLatin1Char('|'));
}

Look Look::fromArgument(const QString& argument) {
  const QStringList parts = argument.split(QLatin1Char('|'));
  Look look;
  // An empty argument splits into one empty part, so it ends here with a default Look. Exactly six
  // parts are accepted and give no captions.
  if (parts.size() < 6)
    return look;
  look.document = QFont(parts[0]);
  look.document.setPixelSize(parts[1].toInt());
  look.holding = QFont(parts[2]);
  look.holding.setPixelSize(parts[3].toInt());
  look.client = QSize(parts[4].toInt(), parts[5].toInt());
  look.menus = parts.mid(6);
  return look;
}

BareWindow::BareWindow(const Look& look, bool withMenuBar) {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  top = new QPlainTextEdit(client);
  main = new QPlainTextEdit(client);
  bottom = new QPlainTextEdit(client);
  for (QPlainTextEdit* edit : {top, main, bottom}) {
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFont(look.holding);
  }
  // Overrides what the loop set for all three edits, so it has to come after it.
  main->setFont(look.document);
  main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  top->setFixedHeight(25);
  bottom->setFixedHeight(26);
  layout->addWidget(top);
  // Only this edit stretches: a client 400 pixels high leaves it 400 - 25 - 26 = 349.
  layout->addWidget(main, 1);
  layout->addWidget(bottom);
  setCentralWidget(client);
  if (withMenuBar) {
    for (const QString& caption : look.menus)
      menuBar()->addMenu(caption);
  }
  resize(look.client);
  main->setFocus(Qt::OtherFocusReason);
}

} // namespace bench
