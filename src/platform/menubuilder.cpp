#include "platform/menubuilder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSet>

namespace qm {

namespace {

const QLatin1Char kTab('\t');

// Index of the character after the access-key "&", or -1.
qsizetype accessKeyIndex(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != QLatin1Char('&'))
      continue;
    if (caption.at(i + 1) == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return -1;
}

QChar accessKey(const QString& caption) {
  const qsizetype i = accessKeyIndex(caption);
  return i < 0 ? QChar() : caption.at(i).toUpper();
}

QString withKey(const QString& caption, QChar key) {
  QString result = caption;
  const qsizetype i = accessKeyIndex(caption);
  const QString group = QStringLiteral("(&%1)").arg(caption.mid(i, 1));
  const qsizetype g = caption.indexOf(group, 0, Qt::CaseInsensitive);
  if (g >= 0) {
    // A Japanese caption keeps its key in a "(&X)" group: only the key changes.
    result[g + 2] = key;
    return result;
  }
  // Otherwise the mark moves to a free letter of the caption, or a group is
  // added when the caption has none.
  result.remove(i - 1, 1);
  for (qsizetype j = 0; j < result.size(); ++j) {
    if (result.at(j).toUpper() == key) {
      result.insert(j, QLatin1Char('&'));
      return result;
    }
  }
  return result + QStringLiteral("(&%1)").arg(key);
}

} // namespace

QAction* makeMenuAction(QObject* owner, const QString& name, const QString& caption,
                        const QString& shortcut, bool checked) {
  auto* action = new QAction(owner);
  action->setObjectName(name);
  action->setText(shortcut.isEmpty() ? caption : caption + kTab + shortcut);
  if (!shortcut.isEmpty())
    action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
  if (checked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  return action;
}

QAction* makeSeparator(QObject* owner, const QString& name) {
  auto* action = new QAction(owner);
  action->setObjectName(name);
  action->setSeparator(true);
  return action;
}

QString captionOf(const QAction* action) {
  return action->text().section(kTab, 0, 0);
}

QString shortcutTextOf(const QAction* action) {
  return action->text().section(kTab, 1);
}

void setCaption(QAction* action, const QString& caption) {
  const QString shortcut = shortcutTextOf(action);
  action->setText(shortcut.isEmpty() ? caption : caption + kTab + shortcut);
}

void assignAutomaticAccessKeys(QMenu* menu) {
  QSet<QChar> used;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator())
      continue;
    const QChar key = accessKey(captionOf(action));
    if (!key.isNull() && !used.contains(key)) {
      used.insert(key);
      continue;
    }
    if (key.isNull())
      continue;
    // Free keys are taken from the end of the alphabet, where captions rarely
    // put theirs.
    for (char c = 'Z'; c >= 'A'; --c) {
      const QChar candidate = QLatin1Char(c);
      if (!used.contains(candidate)) {
        used.insert(candidate);
        setCaption(action, withKey(captionOf(action), candidate));
        break;
      }
    }
  }
}

void reduceSeparators(QMenu* menu) {
  QAction* pending = nullptr; // a separator not yet known to be needed
  bool seenItem = false;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      if (pending)
        pending->setVisible(true);
      pending = nullptr;
      seenItem = seenItem || action->isVisible();
      continue;
    }
    action->setVisible(false);
    if (seenItem && !pending)
      pending = action;
  }
}

} // namespace qm
