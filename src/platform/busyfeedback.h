#pragma once

#include "format/progress.h"

#include <QElapsedTimer>
#include <memory>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace qm {

class FocusReturn;

// Tells the user that a long piece of work is going on in the window, which
// cannot take input meanwhile: a busy cursor from the start, and once the
// work has gone on past a moment a modal progress dialog saying what it is,
// optionally with a Cancel button. The work hears of a cancel through the
// Progress it reports to; between its reports the window repaints.
//
// Everything goes back to normal when the object goes, or at finish().
class BusyFeedback {
public:
  struct Delays {
    int cursor = 0;    // milliseconds before the busy cursor shows
    int dialog = 1000; // milliseconds before the progress dialog shows
  };

  // `label`: what the dialog says is going on, the file name in it.
  BusyFeedback(QWidget* window, const QString& label, bool cancellable, Delays delays);
  ~BusyFeedback();
  BusyFeedback(const BusyFeedback&) = delete;
  BusyFeedback& operator=(const BusyFeedback&) = delete;

  // A Progress for one stage of the work, which takes the part of the
  // dialog's bar from `from` to `to` percent.
  Progress stage(int from, int to);

  bool cancelled() const { return m_cancelled; }

  // Closes the dialog and restores the cursor, before a message about how
  // the work went.
  void finish();

private:
  bool report(int percent);
  void showDialog();

  QWidget* m_window;
  QString m_label;
  bool m_cancellable;
  Delays m_delays;
  QElapsedTimer m_clock;
  qint64 m_lastEvents = 0;
  QPointer<QProgressDialog> m_dialog;
  // While the dialog is up: the keyboard goes back where it was after it.
  std::unique_ptr<FocusReturn> m_focusReturn;
  bool m_cursor = false;
  bool m_cancelled = false;
  bool m_finished = false;
};

} // namespace qm
