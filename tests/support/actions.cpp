/*
 * Runs a test's script of user actions, separated by semicolons, against the window. Each action
 * is an optional file size limit, then a trigger, then words that are handed to the dialog script.
 * A trigger changes a file in the script's folder, sets something on the window, or is pressed as
 * a key. Failures are recorded by QtTest, and runActions stops at the first.
 */
#include "support/actions.h"

#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/windowdriver.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <fcntl.h>
#include <memory>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace qmtest {

namespace {

// The system calls take bytes. The temporary returned here lives to the end of the calling
// expression, so constData() stays valid during the call.
QByteArray encoded(const QString& path) {
  return QFile::encodeName(path);
}

void runAction(TQuillmark* window, DialogScript& script, QString action) {
  const QDir folder(script.folder());
  // Declared outside the block so that the limit lasts until the whole action is over.
  std::unique_ptr<FileSizeLimit> diskFull;
  if (action.startsWith(QLatin1String("fsize:"))) {
    // For "fsize:4096 Ctrl+S" the first section is "fsize:4096" and mid(6) gives 4096; "Ctrl+S" is
    // left as the action.
    diskFull = std::make_unique<FileSizeLimit>(action.section(u' ', 0, 0).mid(6).toULongLong());
    QVERIFY(diskFull->active());
    action = action.section(u' ', 1).trimmed();
  }
  if (QApplication::activeWindow() != window)
    QVERIFY(showActive(window));

  // Handled before the split into words, as "clip:" is, so spaces within the text survive. A
  // semicolon cannot be typed this way, since it ends the action.
  if (action.startsWith(QLatin1String("type:"))) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing has the focus to type into");
    typeText(focused, action.mid(5));
    return;
  }
  if (action.startsWith(QLatin1String("clip:"))) {
    QGuiApplication::clipboard()->setText(action.mid(5));
    return;
  }

  QStringList words = action.split(u' ', Qt::SkipEmptyParts);
  QVERIFY2(!words.isEmpty(), "an empty action");
  const QString trigger = words.takeFirst();
  // Added before the trigger runs. "Ctrl+S a.txt" adds "a.txt"; a trigger alone adds an empty
  // string.
  script.add(words.join(u' '));
  if (trigger.startsWith(QLatin1String("limit:"))) {
    window->setFileSizeLimit(trigger.mid(6).toLongLong());
  } else if (trigger.startsWith(QLatin1String("remove:"))) {
    QVERIFY(QFile::remove(folder.filePath(trigger.mid(7))));
  } else if (trigger.startsWith(QLatin1String("outside:"))) {
    const QStringList parts = trigger.mid(8).split(u'=');
    QVERIFY(putFile(folder.filePath(parts[0]), parts[1].toUtf8()));
  } else if (trigger.startsWith(QLatin1String("replace:"))) {
    const QStringList parts = trigger.mid(8).split(u'=');
    // The space keeps this name apart from those in a trigger, which ends at the first space.
    const QString fresh = folder.filePath(QStringLiteral("new file"));
    QVERIFY(putFile(fresh, parts[1].toUtf8()));
    // rename() puts a different file under the old name in one step, so the path is at no moment
    // missing.
    QCOMPARE(::rename(encoded(fresh).constData(), encoded(folder.filePath(parts[0])).constData()),
             0);
  } else if (trigger.startsWith(QLatin1String("touch:"))) {
    const timespec times[2] = {{978307200, 0}, {978307200, 0}}; // 2001-01-01
    QCOMPARE(::utimensat(AT_FDCWD, encoded(folder.filePath(trigger.mid(6))).constData(), times, 0),
             0);
  } else if (trigger.startsWith(QLatin1String("hardlink:"))) {
    const QStringList names = trigger.mid(9).split(u'>');
    QCOMPARE(::link(encoded(folder.filePath(names[0])).constData(),
                    encoded(folder.filePath(names[1])).constData()),
             0);
  } else if (trigger == QLatin1String("close")) {
    window->close();
  } else if (trigger == QLatin1String("exit")) {
    // Qualified because the local string hides the function of the same name.
    qmtest::trigger(window, QStringLiteral("mnuClose1"));
  } else {
    const QKeyCombination key = QKeySequence::fromString(trigger)[0];
    // Whatever matched no prefix is read as a key, so a misspelt trigger that names no key fails
    // here and is shown in the message.
    QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(trigger));
    press(key.key(), key.keyboardModifiers());
  }
}

} // namespace

void runActions(TQuillmark* window, DialogScript& script, const QString& actions) {
  for (const QString& action : actions.split(u';', Qt::SkipEmptyParts)) {
    runAction(window, script, action.trimmed());
    // A failed QVERIFY returns from runAction only, so the loop has to ask before it goes on.
    if (QTest::currentTestFailed())
      return;
  }
}

} // namespace qmtest
