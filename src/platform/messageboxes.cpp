#include "platform/messageboxes.h"

#include "format/cp932.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qm {

SaveAnswer askToSaveChanges(QWidget* parent) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("確認"),
                  QStringLiteral("変更されています。保存しますか？"), QMessageBox::NoButton,
                  parent);
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == yes)
    return SaveAnswer::Yes;
  if (box.clickedButton() == no)
    return SaveAnswer::No;
  return SaveAnswer::Cancel;
}

void showError(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), withFullStop(message),
                  QMessageBox::Ok, parent);
  box.exec();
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
