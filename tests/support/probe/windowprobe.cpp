// A Qt plugin that tests load into the real program, started as a process,
// to see what its window holds: the program itself has no test hooks.
// Loaded by setting QT_PLUGIN_PATH to the folder above "generic/" and
// QT_QPA_GENERIC_PLUGINS=quillmarkprobe. Then, as a person would:
//  - every modal dialog is noted (caption, text, icon, and whether the main
//    window was on screen yet) and answered: a box with one button by
//    Return, anything else by Esc; the main window is then made active
//    again, as a window manager would;
//  - once the program waits for input with no dialog up, the keys in
//    QUILLMARK_PROBE_KEYS (key sequences separated by spaces, "type:TEXT"
//    for text) are pressed on the focused widget, one a turn;
//  - then what the main window holds is written as JSON to
//    QUILLMARK_PROBE_REPORT, and the program's event loop is ended.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

QWidget* mainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("Quillmark"))
      return widget;
  }
  return nullptr;
}

class Probe : public QObject {
public:
  Probe() {
    m_keys =
        qEnvironmentVariable("QUILLMARK_PROBE_KEYS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The event dispatcher is there once the application runs.
    QTimer::singleShot(0, this, [this] {
      connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
              &Probe::scheduleLook);
      scheduleLook();
    });
  }

private:
  // The program is about to wait for input; look once what it shows, after
  // whatever it has queued already.
  void scheduleLook() {
    if (m_lookPending || m_done)
      return;
    m_lookPending = true;
    QTimer::singleShot(0, this, [this] {
      m_lookPending = false;
      look();
    });
  }

  void look() {
    // A person waits while the busy cursor shows: the program is at work
    // (and lets the window repaint), and looks again when it is idle.
    if (QApplication::overrideCursor())
      return;
    QWidget* window = mainWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
      answer(modal, window);
      return;
    }
    if (!window || !window->isVisible())
      return;
    // As a window manager does when a dialog closes; the offscreen platform
    // has none.
    if (QApplication::activeWindow() != window) {
      if (++m_activations > 100) {
        m_problems.append(QStringLiteral("the main window does not become active"));
        report(window);
        return;
      }
      QApplication::setActiveWindow(window);
      scheduleLook();
      return;
    }
    if (!m_keys.isEmpty()) {
      press(m_keys.takeFirst());
      return;
    }
    report(window);
  }

  void answer(QWidget* dialog, QWidget* window) {
    QJsonObject seen{{QStringLiteral("caption"), dialog->windowTitle()},
                     {QStringLiteral("name"), dialog->objectName()},
                     {QStringLiteral("windowShown"), window && window->isVisible()}};
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box) {
      seen[QStringLiteral("text")] = box->text();
      seen[QStringLiteral("icon")] = int(box->icon());
    }
    m_dialogs.append(seen);
    const bool oneButton = box && box->buttons().size() == 1;
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, oneButton ? Qt::Key_Return : Qt::Key_Escape);
  }

  void press(const QString& key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) {
      m_problems.append(QStringLiteral("no focused widget for ") + key);
      return;
    }
    if (key.startsWith(QLatin1String("type:"))) {
      QTest::keyClicks(target, key.mid(5));
      return;
    }
    const QKeyCombination combination = QKeySequence::fromString(key)[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
  }

  void report(QWidget* window) {
    m_done = true;
    QJsonObject state{{QStringLiteral("caption"), window->windowTitle()},
                      {QStringLiteral("dialogs"), m_dialogs},
                      {QStringLiteral("problems"), QJsonArray::fromStringList(m_problems)}};
    if (auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) {
      state[QStringLiteral("text")] = memo->property("text").toString();
      state[QStringLiteral("modified")] = memo->document()->isModified();
      state[QStringLiteral("caret")] = memo->textCursor().position();
    }
    if (QWidget* focus = QApplication::focusWidget())
      state[QStringLiteral("focus")] = focus->objectName();
    QFile file(qEnvironmentVariable("QUILLMARK_PROBE_REPORT"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(state).toJson()) < 0 ||
        !file.flush()) {
      qWarning("the probe could not write its report");
    }
    QCoreApplication::exit(0);
  }

  QStringList m_keys;
  QJsonArray m_dialogs;
  QStringList m_problems;
  int m_activations = 0;
  bool m_lookPending = false;
  bool m_done = false;
};

class ProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowprobe.json")
public:
  QObject* create(const QString& key, const QString&) override {
    return key.compare(QLatin1String("quillmarkprobe"), Qt::CaseInsensitive) == 0 ? new Probe
                                                                                  : nullptr;
  }
};

} // namespace

#include "windowprobe.moc"
