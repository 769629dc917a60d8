#include "platform/messageboxes.h"

#include "format/cp932.h"
#include "platform/modaldialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace qm {

void MessageBox::showEvent(QShowEvent* event) {
  // The box knows its size only once QMessageBox has laid it out here, and
  // QDialog has just placed it over its parent; it is not on screen yet.
  QMessageBox::showEvent(event);
  if (event->spontaneous())
    return;
  const QWidget* anchor = QApplication::activeWindow();
  if (!anchor || anchor == this || !anchor->isVisible())
    anchor = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = anchor ? anchor->screen() : this->screen();
  if (!screen)
    return;
  // The frame the window manager will put around the box may not be known
  // yet (on X11 it is not until the box is on screen); the anchor window's
  // frame stands in for it. move() places the frame as far as Qt knows it,
  // which until then is the inside of the box (checked on Qt 6.4.2 under
  // openbox; the X11 dialog tests fail should that change).
  QSize frame;
  QPoint inside;
  if (anchor) {
    frame = anchor->frameGeometry().size() - anchor->size();
    inside = anchor->geometry().topLeft() - anchor->frameGeometry().topLeft();
  }
  const QPoint known = geometry().topLeft() - frameGeometry().topLeft();
  const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size() + frame,
                                          screen->availableGeometry());
  move(outer.topLeft() + inside - known);
}

namespace {

struct Choice {
  QString text;
  QMessageBox::ButtonRole role;
};

// Asks `question` in a modal box captioned "確認" with the question-mark
// icon and the `choices` in a row, left to right. Returns the index of the
// choice made; Esc and the close box make the `escape` one.
int askQuestion(QWidget* parent, const QString& question, const QList<Choice>& choices, int initial,
                int escape) {
  MessageBox box(QMessageBox::Question, QStringLiteral("確認"), question, QMessageBox::NoButton,
                 parent);
  QList<QAbstractButton*> buttons;
  for (const Choice& choice : choices)
    buttons.append(box.addButton(choice.text, choice.role));
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons[initial]));
  box.setEscapeButton(buttons[escape]);
  execModal(&box);
  const int chosen = int(buttons.indexOf(box.clickedButton()));
  return chosen < 0 ? escape : chosen;
}

const Choice kYes{QStringLiteral("はい(&Y)"), QMessageBox::YesRole};
const Choice kNo{QStringLiteral("いいえ(&N)"), QMessageBox::NoRole};

const Choice kCancel{QStringLiteral("キャンセル"), QMessageBox::RejectRole};
constexpr SaveAnswer kYesNoCancel[] = {SaveAnswer::Yes, SaveAnswer::No, SaveAnswer::Cancel};

} // namespace

SaveAnswer askToSaveChanges(QWidget* parent) {
  return kYesNoCancel[askQuestion(parent, QStringLiteral("変更されています。保存しますか？"),
                                  {kYes, kNo, kCancel}, 0, 2)];
}

SaveAnswer askToRestore(QWidget* parent, const QString& path, bool isFile,
                        const QDateTime& changed) {
  const QString document = isFile ? QStringLiteral("ファイル ") + path : QStringLiteral("新規文書");
  const QString question =
      QStringLiteral("保存されていない編集内容が残っています（%1、最終変更 %2）。復元しますか？")
          .arg(document, changed.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
  return kYesNoCancel[askQuestion(parent, question, {kYes, kNo, kCancel}, 0, 2)];
}

bool askToOverwriteChangedFile(QWidget* parent, const QString& path) {
  return askYesNo(
      parent,
      QStringLiteral("ファイル %1 は他のプログラムによって変更されています。上書きしますか？")
          .arg(path));
}

bool askYesNo(QWidget* parent, const QString& question) {
  return askQuestion(parent, question, {kYes, kNo}, 1, 1) == 0;
}

void showError(QWidget* parent, const QString& message) {
  MessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), withFullStop(message),
                 QMessageBox::Ok, parent);
  execModal(&box);
}

QString withFullStop(const QString& message) {
  if (message.isEmpty())
    return message;
  // Compared as the code page codes it: every character above U+002E is a
  // double-byte character or a single-byte one coded above the full stop,
  // except a raw byte carried through from a file.
  char16_t last = message.back().unicode();
  if (cp932::isEscape(last))
    last -= cp932::kEscapeBase;
  return last > u'.' ? message + QLatin1Char('.') : message;
}

} // namespace qm
