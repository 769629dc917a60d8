#pragma once

// A test's files, and the keys, typing and clipboard it puts to a window as
// a person would, with the dialogs they open answered by a DialogScript.

#include "support/dialogscript.h"
#include "support/windowdriver.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>

namespace qmtest {

inline bool putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs actions separated by ";". Each is a trigger, then the steps that
// answer the dialogs it opens (see DialogScript). Triggers:
//   a key sequence ("Ctrl+S", "Shift+Right"): pressed on the focused widget
//   type:TEXT   TEXT (to the end of the action) typed into the focused widget
//   clip:TEXT   another program puts TEXT on the clipboard
inline void runActions(QWidget* window, DialogScript& script, const QString& actions) {
  for (const QString& action : actions.split(u';', Qt::SkipEmptyParts)) {
    const QString trimmed = action.trimmed();
    if (QApplication::activeWindow() != window)
      QVERIFY(showActive(window));
    if (trimmed.startsWith(QLatin1String("type:"))) {
      typeText(QApplication::focusWidget(), trimmed.mid(5));
    } else if (trimmed.startsWith(QLatin1String("clip:"))) {
      QGuiApplication::clipboard()->setText(trimmed.mid(5));
    } else {
      QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
      const QKeyCombination key = QKeySequence::fromString(words.takeFirst())[0];
      QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(trimmed));
      script.add(words.join(u' '));
      press(key.key(), key.keyboardModifiers());
    }
  }
}

} // namespace qmtest
