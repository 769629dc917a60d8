/*
 * Answers modal dialogs from inside their own event loops: a repeating timer calls poll(), which
 * sees the active modal widget, takes the next queued step and runs it on that widget. Steps are
 * closures built by parse() from words, or passed in by a test, and return an empty string for
 * success or a text saying what went wrong. One dialog is handled at a time; it stays current
 * until its hide event arrives, and only then can the next step run. A dialog that fails its step,
 * stays up too long or has no step is dismissed and noted as a problem.
 */
#include "dialogscript.h"

#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace {

// Tells the two kinds of message box apart: ask steps require this caption, and error steps refuse
// it.
const QString kQuestionCaption = QStringLiteral("確認");

// A dialog still up after this many polls was not answered by its step.
constexpr int kPatience = 2000;

// Sends only the first combination of the sequence, so `key` must parse to at least one. The key
// goes to the focused child if there is one, else to the dialog itself.
void pressKey(QWidget* dialog, const QString& key) {
  const QKeyCombination combination = QKeySequence::fromString(key)[0];
  QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
  QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

QString answerQuestion(QWidget* dialog, const QString& answer) {
  auto* box = qobject_cast<QMessageBox*>(dialog);
  if (!box || box->windowTitle() != kQuestionCaption)
    return QStringLiteral("expected the question box");
  if (answer == QLatin1String("close")) {
    box->close();
  } else if (answer.startsWith(QLatin1String("click:"))) {
    const QString text = answer.mid(6);
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == text) {
        QTest::mouseClick(button, Qt::LeftButton);
        return {};
      }
    }
    return QStringLiteral("no button ") + text;
  } else {
    pressKey(box, answer);
  }
  return {};
}

// Spoils the chosen file between the dialog and the command that uses it.
void spoil(const QString& path, const QString& how) {
  // Removal comes first in both cases, because a folder cannot be made while a file holds the
  // name.
  QFile::remove(path);
  if (how == QLatin1String("folder"))
    QDir().mkdir(path);
}

QString chooseFile(QWidget* dialog, const char* name, const QString& folder,
                   const QString& answer) {
  auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
  if (!fileDialog || fileDialog->objectName() != QLatin1String(name))
    return QStringLiteral("expected ") + QLatin1String(name);
  auto* edit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit)
    return QStringLiteral("no file-name box");
  if (answer == QLatin1String("cancel")) {
    QTest::keyClick(edit, Qt::Key_Escape);
    return {};
  }
  // For "a.txt!gone@Text", type is "Text", fileName "a.txt" and how "gone". A part left out comes
  // back empty and its handling below is skipped.
  const QString type = answer.section(QLatin1Char('@'), 1);
  const QString fileName = answer.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('!'), 0, 0);
  const QString how = answer.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('!'), 1);
  if (!type.isEmpty()) {
    // Picked from the file type list with the arrow keys.
    auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    int wanted = -1;
    // A missing combo box ends the loop at once with `wanted` still -1, so it is reported like an
    // unknown type. The first entry containing the text wins.
    for (int i = 0; types && i < types->count() && wanted < 0; ++i) {
      if (types->itemText(i).contains(type))
        wanted = i;
    }
    if (wanted < 0)
      return QStringLiteral("no file type ") + type;
    while (types->currentIndex() != wanted)
      QTest::keyClick(types, types->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
  }
  // An absolute name is kept as it is; only relative ones are placed under the folder.
  const QString path = QDir(folder).filePath(fileName);
  if (!how.isEmpty()) {
    // The handle exists only after connect() returns, so the lambda shares a pointer to it.
    // Disconnecting on the first signal keeps a later use of the same dialog object from spoiling
    // its file too.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(fileDialog, &QFileDialog::fileSelected, fileDialog,
                                   [connection, path, how] {
                                     QObject::disconnect(*connection);
                                     spoil(path, how);
                                   });
  }
  // Typing goes to the focused box; the dialog then drops the file chosen
  // last time from its list's selection.
  edit->setFocus(Qt::OtherFocusReason);
  edit->setText(path);
  QTest::keyClick(edit, Qt::Key_Return);
  return {};
}

} // namespace

DialogScript::DialogScript(const QString& folder) : m_folder(folder) {
  connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
  m_timer.start(5);
}

void DialogScript::add(const QString& steps) {
  for (const QString& word : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    m_steps.append(parse(word));
}

void DialogScript::add(const QString& label, std::function<QString(QWidget*)> step) {
  m_steps.append({label, std::move(step)});
}

// Splits at the first colon only: "ask:click:OK" gives kind "ask" and answer "click:OK". An
// unknown kind still becomes a step, which fails when a dialog reaches it.
DialogScript::Step DialogScript::parse(const QString& word) {
  const QString kind = word.section(QLatin1Char(':'), 0, 0);
  const QString answer = word.section(QLatin1Char(':'), 1);
  if (kind == QLatin1String("ask")) {
    return {word, [this, answer](QWidget* d) {
              if (auto* box = qobject_cast<QMessageBox*>(d))
                m_questions.append(box->text());
              return answerQuestion(d, answer);
            }};
  }
  if (kind == QLatin1String("open") || kind == QLatin1String("save")) {
    const char* name = kind == QLatin1String("open") ? "OpenDialog1" : "SaveDialog1";
    return {word,
            [this, name, answer](QWidget* d) { return chooseFile(d, name, m_folder, answer); }};
  }
  if (kind == QLatin1String("error")) {
    return {word, [this](QWidget* d) {
              auto* box = qobject_cast<QMessageBox*>(d);
              if (!box || box->windowTitle() == kQuestionCaption)
                return QStringLiteral("expected an error box");
              m_errors.append(
                  {box->windowTitle(), box->text(), int(box->icon()), int(box->buttons().size())});
              pressKey(box, QStringLiteral("Return"));
              return QString();
            }};
  }
  if (kind == QLatin1String("progress")) {
    return {word, [this, answer](QWidget* d) {
              auto* dialog = qobject_cast<QProgressDialog*>(d);
              if (!dialog)
                return QStringLiteral("expected a progress dialog");
              auto* label = dialog->findChild<QLabel*>();
              m_progress.append(label ? label->text() : QString());
              // Succeeds with the dialog still up; it stays current until the work hides it or the
              // poll limit runs out.
              if (answer == QLatin1String("wait"))
                return QString();
              if (answer != QLatin1String("click")) {
                pressKey(dialog, answer);
                return QString();
              }
              auto* cancel = dialog->findChild<QPushButton*>();
              if (!cancel)
                return QStringLiteral("no Cancel button");
              QTest::mouseClick(cancel, Qt::LeftButton);
              return QString();
            }};
  }
  return {word, [](QWidget*) { return QStringLiteral("unknown step"); }};
}

QStringList DialogScript::problems() const {
  QStringList all = m_problems;
  for (const Step& step : m_steps)
    all.append(QStringLiteral("%1: no dialog came").arg(step.label));
  return all;
}

void DialogScript::dismiss(QWidget* dialog, const QString& why) {
  m_problems.append(why);
  if (auto* d = qobject_cast<QDialog*>(dialog))
    d->reject();
  else
    dialog->close();
}

bool DialogScript::eventFilter(QObject* watched, QEvent* event) {
  // Returning false below lets the dialog handle the event as usual.
  if (watched == m_current && event->type() == QEvent::Hide) {
    m_current->removeEventFilter(this);
    m_current = nullptr;
  }
  return false;
}

void DialogScript::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A step may run a nested event loop, in which the timer fires again. No second step may start
  // then.
  if (m_busy) {
    // A dialog opened by the step itself, which no step can answer.
    if (modal && modal != m_current)
      dismiss(modal,
              QStringLiteral("unexpected dialog \"%1\" inside a step").arg(modal->windowTitle()));
    return;
  }
  if (m_current) {
    // At 5 ms a poll, 2000 polls come to about ten seconds.
    if (++m_pollsOnCurrent > kPatience)
      dismiss(m_current,
              QStringLiteral("dialog \"%1\" was not answered").arg(m_current->windowTitle()));
    return;
  }
  if (!modal)
    return;
  if (m_steps.isEmpty()) {
    dismiss(modal, QStringLiteral("unexpected dialog \"%1\"").arg(modal->windowTitle()));
    return;
  }
  // Copied off the list first, since the list can change while the step runs and the label is
  // needed afterwards.
  const Step step = m_steps.takeFirst();
  // The same dialog may come again for a later step once it has closed.
  m_current = modal;
  // Installed before the step runs, because the answer may hide the dialog before run() returns.
  modal->installEventFilter(this);
  m_pollsOnCurrent = 0;
  m_busy = true;
  // A desktop activates a dialog when it opens; the offscreen platform
  // leaves that to us.
  QApplication::setActiveWindow(modal);
  const QString problem = step.run(modal);
  m_busy = false;
  if (!problem.isEmpty()) {
    // The rest of the plan no longer fits what happens.
    m_steps.clear();
    dismiss(modal,
            QStringLiteral("%1: %2 (got \"%3\")").arg(step.label, problem, modal->windowTitle()));
  }
}
