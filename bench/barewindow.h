#pragma once

#include <QFont>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace bench {

// What the bare window copies from the editor's window so that both lay out
// the same glyphs in the same room: the faces the text areas really use and
// the size of the client area.
struct Look {
  QFont document;
  QFont holding;
  QSize client;
  QStringList menus; // the captions of the menu bar

  // Taken from a shown editor window.
  static Look ofEditor();
  // As a command-line argument for a child process, and back.
  QString toArgument() const;
  static Look fromArgument(const QString& argument);
};

// The baseline window: three bare QPlainTextEdits, laid out as the editor's
// text areas are, with nothing of the editor's own. With `menuBar`, also a
// menu bar with the editor's captions and empty menus.
class BareWindow : public QMainWindow {
public:
  explicit BareWindow(const Look& look, bool withMenuBar = false);

  QPlainTextEdit* top = nullptr;
  QPlainTextEdit* main = nullptr;
  QPlainTextEdit* bottom = nullptr;
};

} // namespace bench
