#include "format/cp932.h"
#include "platform/messageboxes.h"
#include "support/dialogscript.h"

#include <algorithm>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace qm;
using Qt::StringLiterals::operator""_s;

Q_DECLARE_METATYPE(qm::SaveAnswer)

class TestMessageBoxes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void fullStop_data();
  void fullStop();
  void questionAnswers_data();
  void questionAnswers();
  void questionBox();
  void errorBox();
};

void TestMessageBoxes::fullStop_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");

  QTest::newRow("empty") << QString() << QString();
  QTest::newRow("double-byte character") << u"開けません"_s << u"開けません."_s;
  QTest::newRow("long vowel mark") << u"エラー"_s << u"エラー."_s;
  QTest::newRow("ends in a full stop") << u"done."_s << u"done."_s;
  QTest::newRow("ends in a space") << u"a "_s << u"a "_s;
  QTest::newRow("ends in a hyphen, just below the stop") << u"a-"_s << u"a-"_s;
  QTest::newRow("ends in a closing parenthesis") << u"(a)"_s << u"(a)"_s;
  QTest::newRow("ends in a slash, just above the stop") << u"a/"_s << u"a/."_s;
  QTest::newRow("ends in a letter") << u"abc"_s << u"abc."_s;
  QTest::newRow("ends in a digit") << u"a1"_s << u"a1."_s;
  QTest::newRow("half-width katakana is single-byte above the stop") << u"ｱ"_s << u"ｱ."_s;
  QTest::newRow("ideographic full stop is double-byte") << u"終わり。"_s << u"終わり。."_s;
  QTest::newRow("character outside the code page") << u"😀"_s << u"😀."_s;
  QTest::newRow("raw byte below the stop")
      << QString(QChar(cp932::kEscapeBase + 0x20)) << QString(QChar(cp932::kEscapeBase + 0x20));
  QTest::newRow("raw byte above the stop") << QString(QChar(cp932::kEscapeBase + 0xA0))
                                           << QString(QChar(cp932::kEscapeBase + 0xA0)) + u"."_s;
}

void TestMessageBoxes::fullStop() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(withFullStop(message), shown);
}

void TestMessageBoxes::questionAnswers_data() {
  QTest::addColumn<QString>("step");
  QTest::addColumn<SaveAnswer>("answer");

  QTest::newRow("Y") << u"ask:Y"_s << SaveAnswer::Yes;
  QTest::newRow("N") << u"ask:N"_s << SaveAnswer::No;
  QTest::newRow("Alt+Y") << u"ask:Alt+Y"_s << SaveAnswer::Yes;
  QTest::newRow("Alt+N") << u"ask:Alt+N"_s << SaveAnswer::No;
  QTest::newRow("Enter takes the default") << u"ask:Return"_s << SaveAnswer::Yes;
  QTest::newRow("Esc") << u"ask:Esc"_s << SaveAnswer::Cancel;
  QTest::newRow("close box") << u"ask:close"_s << SaveAnswer::Cancel;
  QTest::newRow("click No") << u"ask:click:いいえ(&N)"_s << SaveAnswer::No;
  QTest::newRow("click Cancel") << u"ask:click:キャンセル"_s << SaveAnswer::Cancel;
}

void TestMessageBoxes::questionAnswers() {
  QFETCH(QString, step);
  QFETCH(SaveAnswer, answer);
  QWidget parent;
  DialogScript script;
  script.add(step);

  QCOMPARE(askToSaveChanges(&parent), answer);
  QCOMPARE(script.problems().join(u" / "_s), QString());
}

void TestMessageBoxes::questionBox() {
  QWidget parent;
  DialogScript script;
  QString icon, text, buttons, focused;
  script.add(u"look, then Esc"_s, [&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
      return u"no message box"_s;
    icon = box->icon() == QMessageBox::Question ? u"question"_s : u"other"_s;
    text = box->text();
    // Left to right, as shown.
    QList<QAbstractButton*> row = box->buttons();
    std::sort(row.begin(), row.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList names;
    for (QAbstractButton* button : row)
      names << button->text();
    buttons = names.join(u'|');
    if (auto* button = qobject_cast<QAbstractButton*>(box->focusWidget()))
      focused = button->text();
    QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    return QString();
  });

  QCOMPARE(askToSaveChanges(&parent), SaveAnswer::Cancel);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(icon, u"question"_s);
  QCOMPARE(text, u"変更されています。保存しますか？"_s);
  QCOMPARE(buttons, u"はい(&Y)|いいえ(&N)|キャンセル"_s);
  QCOMPARE(focused, u"はい(&Y)"_s);
}

void TestMessageBoxes::errorBox() {
  QWidget parent;
  DialogScript script;
  script.add(u"error"_s);

  showError(&parent, u"ファイル /x は開けません"_s);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(script.shownErrors().size(), 1);
  const DialogScript::Box box = script.shownErrors().constFirst();
  QCOMPARE(box.caption, QCoreApplication::applicationName());
  QCOMPARE(box.text, u"ファイル /x は開けません."_s);
  QCOMPARE(box.icon, int(QMessageBox::Critical));
  QCOMPARE(box.buttons, 1);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
