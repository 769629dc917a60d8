#include "platform/notice.h"

#include <cstdio>
#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace qm {

namespace {

// Long enough to be read at a glance.
constexpr int kPassingNoticeTime = 10000; // milliseconds

// The window's status bar, made on the first notice: until then the window
// keeps its designed layout.
QStatusBar* noticeLine(QMainWindow* window) {
  if (auto* line = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
    return line;
  auto* line = new QStatusBar(window);
  line->setObjectName(QStringLiteral("noticeLine"));
  line->setSizeGripEnabled(false);
  line->setFocusPolicy(Qt::NoFocus);
  window->setStatusBar(line);
  // Shown only while it says something, so that the window has its designed
  // layout again once the notice is gone.
  QObject::connect(line, &QStatusBar::messageChanged, line,
                   [line](const QString& message) { line->setVisible(!message.isEmpty()); });
  return line;
}

void tell(QMainWindow* window, const QString& text, int timeout) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
               text.toLocal8Bit().constData());
  std::fflush(stderr);
  noticeLine(window)->showMessage(text, timeout);
}

} // namespace

void showNotice(QMainWindow* window, const QString& text) {
  tell(window, text, 0);
}

void showPassingNotice(QMainWindow* window, const QString& text) {
  tell(window, text, kPassingNoticeTime);
}

void clearNotice(QMainWindow* window, const QString& text) {
  auto* line = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (line && !text.isEmpty() && line->currentMessage() == text)
    line->clearMessage();
}

QString currentNotice(const QMainWindow* window) {
  const auto* line = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
  return line ? line->currentMessage() : QString();
}

} // namespace qm
