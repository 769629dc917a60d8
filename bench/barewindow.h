#pragma once

#include <QFont>
#include <QMainWindow>
#include <QSize>
#include <QString>

class QPlainTextEdit;

namespace bench {

// What the bare window copies from the editor's window so that both lay out
// the same glyphs in the same room: the faces the text areas really use and
// the size of the client area.
struct Look {
  QFont document;
  QFont holding;
  QSize client;

  // Taken from a shown editor window.
  static Look ofEditor();
  // As a command-line argument for a child process, and back.
  QString toArgument() const;
  static Look fromArgument(const QString& argument);
};

// The baseline window: three bare QPlainTextEdits, laid out as the editor's
// text areas are, with nothing of the editor's own.
class BareWindow : public QMainWindow {
public:
  explicit BareWindow(const Look& look);

  QPlainTextEdit* top = nullptr;
  QPlainTextEdit* main = nullptr;
  QPlainTextEdit* bottom = nullptr;
};

} // namespace bench
