#include "platform/busyfeedback.h"

#include "platform/modaldialog.h"

#include <QApplication>
#include <QProgressDialog>

namespace qm {

namespace {

// How often the window gets to repaint while the work goes on.
constexpr qint64 kEventInterval = 25;

} // namespace

BusyFeedback::BusyFeedback(QWidget* window, const QString& label, bool cancellable, Delays delays)
    : m_window(window), m_label(label), m_cancellable(cancellable), m_delays(delays) {
  m_clock.start();
  report(0);
}

BusyFeedback::~BusyFeedback() {
  finish();
}

Progress BusyFeedback::stage(int from, int to) {
  return [this, from, to](qint64 done, qint64 total) {
    const int share = total > 0 ? int((to - from) * qBound<qint64>(0, done, total) / total) : 0;
    return report(from + share);
  };
}

bool BusyFeedback::report(int percent) {
  if (m_finished)
    return !m_cancelled;
  const qint64 elapsed = m_clock.elapsed();
  if (!m_cursor && elapsed >= m_delays.cursor) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_cursor = true;
  }
  const bool showing = !m_dialog && elapsed >= m_delays.dialog;
  if (showing)
    showDialog();
  if (m_dialog)
    m_dialog->setValue(percent);
  // Until the dialog is up, the window is not blocked: input waits until the
  // work is done, so that nothing typed goes to a text that is about to go.
  if (showing || elapsed - m_lastEvents >= kEventInterval) {
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents
                                             : QEventLoop::ExcludeUserInputEvents);
    m_lastEvents = m_clock.elapsed();
  }
  if (m_dialog && m_dialog->wasCanceled())
    m_cancelled = true;
  return !m_cancelled;
}

void BusyFeedback::showDialog() {
  m_focusReturn = std::make_unique<FocusReturn>(m_window);
  m_dialog = new QProgressDialog(m_window);
  m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
  m_dialog->setWindowTitle(QCoreApplication::applicationName());
  m_dialog->setWindowModality(Qt::WindowModal);
  m_dialog->setLabelText(m_label);
  if (m_cancellable)
    m_dialog->setCancelButtonText(QStringLiteral("キャンセル"));
  else
    m_dialog->setCancelButton(nullptr);
  m_dialog->setAutoClose(false);
  m_dialog->setAutoReset(false);
  m_dialog->setMinimumDuration(0);
  m_dialog->setRange(0, 100);
  m_dialog->show();
}

void BusyFeedback::finish() {
  if (m_finished)
    return;
  m_finished = true;
  delete m_dialog.data();
  m_focusReturn.reset();
  if (m_cursor)
    QApplication::restoreOverrideCursor();
}

} // namespace qm
