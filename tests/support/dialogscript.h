#pragma once

#include <functional>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Answers, one after another, the modal dialogs that a command opens, as a
// person would: with keys, clicks, and file names typed into file dialogs.
// Each step names the dialog it expects. A dialog that no step expects is
// closed and noted, so that a test never hangs on a box nobody answers.
class DialogScript : public QObject {
  Q_OBJECT
public:
  // File names typed into file dialogs are taken relative to `folder`.
  explicit DialogScript(const QString& folder = QString());
  QString folder() const { return m_folder; }

  // Adds steps, separated by spaces:
  //   ask:KEY       the question box "確認": presses KEY ("Y", "Esc", "Alt+N",
  //                 "Return") on its focused button; ask:close uses its close
  //                 box; ask:click:TEXT clicks the button showing TEXT
  //   open:NAME     OpenDialog1 (save:NAME: SaveDialog1): types NAME into the
  //                 file-name box and presses Enter; NAME "cancel" presses Esc.
  //                 NAME!gone and NAME!folder remove the chosen file, or put a
  //                 folder in its place, the moment the dialog hands it over.
  //   error         an error box: noted in shownErrors(), then OK pressed.
  //   progress:KEY  a progress dialog: its text noted in shownProgress(),
  //                 then KEY pressed ("Esc"); progress:click clicks its
  //                 Cancel button, progress:wait lets the work finish.
  void add(const QString& steps);
  // A step of the test's own: returns what was wrong, or an empty string.
  void add(const QString& label, std::function<QString(QWidget* dialog)> step);

  // Everything that did not go to plan, steps left unused included.
  QStringList problems() const;

  struct Box {
    QString caption;
    QString text;
    int icon;    // QMessageBox::Icon
    int buttons; // how many
  };
  QList<Box> shownErrors() const { return m_errors; }
  // The text of every question box an ask: step answered.
  QStringList shownQuestions() const { return m_questions; }
  QStringList shownProgress() const { return m_progress; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Step {
    QString label;
    std::function<QString(QWidget*)> run;
  };
  Step parse(const QString& word);
  void poll();
  void dismiss(QWidget* dialog, const QString& why);

  QString m_folder;
  QList<Step> m_steps;
  QStringList m_problems;
  QList<Box> m_errors;
  QStringList m_questions;
  QStringList m_progress;
  QTimer m_timer;
  QPointer<QWidget> m_current;
  int m_pollsOnCurrent = 0;
  bool m_busy = false;
};
