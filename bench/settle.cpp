#include "settle.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

namespace bench {

void settle() {
  // A paint can post further updates; a second round takes them.
  for (int round = 0; round < 2; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void showExposed(QWidget* window) {
  window->show();
  QDeadlineTimer deadline(10000);
  while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  settle();
}

void showActive(QWidget* window, QWidget* edit) {
  showExposed(window);
  window->activateWindow();
  QApplication::setActiveWindow(window);
  edit->setFocus(Qt::OtherFocusReason);
  settle();
}

bool laidOut(const QPlainTextEdit* edit) {
  // The vertical scroll bar of a QPlainTextEdit counts lines.
  const QTextBlock block =
      edit->document()->findBlockByLineNumber(edit->verticalScrollBar()->value());
  return block.isValid() && block.layout() && block.layout()->lineCount() > 0;
}

} // namespace bench
