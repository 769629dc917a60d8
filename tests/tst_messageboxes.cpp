/*
 * Checks the message boxes: the full stop added to a message, the answer each key or click gives,
 * what a box shows and where it stands. A question returns only once it is answered, so a test
 * first queues its steps in a DialogScript, then makes the call, and the script acts on the box
 * while the call is waiting. Afterwards the test compares the answer, whatever the step recorded
 * and the script's list of problems, which must be empty. Every test that opens a box has its own
 * parent and script, so no step carries over.
 */
#include "format/cp932.h"
#include "platform/messageboxes.h"
#include "support/dialogscript.h"

#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace qm;
using Qt::StringLiterals::operator""_s;

class TestMessageBoxes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void fullStop_data();
  void fullStop();
  void questionAnswers_data();
  void questionAnswers();
  void questionBox_data();
  void questionBox();
  void errorBox();
  void centredOnTheScreen_data();
  void centredOnTheScreen();
};

// The rows fix a rule about the last character as the code page encodes it. A single byte up to
// the full stop, 0x2E, leaves the message alone; a higher byte, a double-byte character or one
// outside the code page gets a stop. So a hyphen, 0x2D, adds nothing, while a slash, 0x2F, does.
void TestMessageBoxes::fullStop_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");

  // There is no last character to look at, and the result must stay empty instead of becoming a
  // lone stop.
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
  // A raw byte is held as the character kEscapeBase plus its value, and the value decides: 0x20 is
  // below 0x2E, 0xA0 in the next row is above it.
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

namespace {

// Asks the question a row names, "save" (the unsaved-changes question),
// "overwrite" (about the file /d/a.txt changed by another program) or
// "yesno" (any question of Yes and No), and gives the answer as a word.
QString ask(const QString& question, QWidget* parent) {
  // Only two words are tested for; any other, even a misspelt one, ends up asking the
  // unsaved-changes question.
  if (question == u"overwrite"_s)
    return askToOverwriteChangedFile(parent, u"/d/a.txt"_s) ? u"Yes"_s : u"No"_s;
  if (question == u"yesno"_s)
    return askYesNo(parent, u"置き換えますか？"_s) ? u"Yes"_s : u"No"_s;
  switch (askToSaveChanges(parent)) {
  case SaveAnswer::Yes:
    return u"Yes"_s;
  case SaveAnswer::No:
    return u"No"_s;
  // Leaves the switch for the return below it, which gives the function a result on every path.
  case SaveAnswer::Cancel:
    break;
  }
  return u"Cancel"_s;
}

} // namespace

void TestMessageBoxes::questionAnswers_data() {
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("step");
  QTest::addColumn<QString>("answer");

  // Each entry makes three tests, one for each question. The "overwrite" answer serves the
  // yes-or-no question too, since both default to No and have no Cancel. The columns differ for
  // Enter, which takes Yes only when saving, and for Esc and the close box, which cancel only
  // there.
  const struct {
    const char* name;
    QString step;
    QString save;
    QString overwrite;
  } rows[] = {
      {"Y", u"ask:Y"_s, u"Yes"_s, u"Yes"_s},
      {"N", u"ask:N"_s, u"No"_s, u"No"_s},
      {"Alt+Y", u"ask:Alt+Y"_s, u"Yes"_s, u"Yes"_s},
      {"Alt+N", u"ask:Alt+N"_s, u"No"_s, u"No"_s},
      {"Enter takes the default", u"ask:Return"_s, u"Yes"_s, u"No"_s},
      {"Esc", u"ask:Esc"_s, u"Cancel"_s, u"No"_s},
      {"close box", u"ask:close"_s, u"Cancel"_s, u"No"_s},
      {"click Yes", u"ask:click:はい(&Y)"_s, u"Yes"_s, u"Yes"_s},
      {"click No", u"ask:click:いいえ(&N)"_s, u"No"_s, u"No"_s},
  };
  for (const auto& row : rows) {
    QTest::addRow("save: %s", row.name) << u"save"_s << row.step << row.save;
    QTest::addRow("overwrite: %s", row.name) << u"overwrite"_s << row.step << row.overwrite;
    QTest::addRow("yes or no: %s", row.name) << u"yesno"_s << row.step << row.overwrite;
  }
  // Outside the table because only the save question has this button.
  QTest::newRow("save: click Cancel") << u"save"_s << u"ask:click:キャンセル"_s << u"Cancel"_s;
}

void TestMessageBoxes::questionAnswers() {
  QFETCH(QString, question);
  QFETCH(QString, step);
  QFETCH(QString, answer);
  QWidget parent;
  DialogScript script;
  script.add(step);

  QCOMPARE(ask(question, &parent), answer);
  // Joined into one string so that a failure prints the problems themselves and not just their
  // number.
  QCOMPARE(script.problems().join(u" / "_s), QString());
}

// The focused button is the one Enter takes, so this column has to agree with the Enter row of
// questionAnswers_data.
void TestMessageBoxes::questionBox_data() {
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("buttons"); // left to right
  QTest::addColumn<QString>("focused");

  QTest::newRow("unsaved changes") << u"save"_s << u"変更されています。保存しますか？"_s
                                   << u"はい(&Y)|いいえ(&N)|キャンセル"_s << u"はい(&Y)"_s;
  QTest::newRow("file changed by another program")
      << u"overwrite"_s
      << u"ファイル /d/a.txt は他のプログラムによって変更されています。上書きしますか？"_s
      << u"はい(&Y)|いいえ(&N)"_s << u"いいえ(&N)"_s;
  QTest::newRow("yes or no") << u"yesno"_s << u"置き換えますか？"_s << u"はい(&Y)|いいえ(&N)"_s
                             << u"いいえ(&N)"_s;
}

void TestMessageBoxes::questionBox() {
  QFETCH(QString, question);
  QFETCH(QString, text);
  QFETCH(QString, buttons);
  QFETCH(QString, focused);
  QWidget parent;
  DialogScript script;
  QString shownCaption, shownIcon, shownText, shownButtons, shownFocus;
  // Runs while ask() below is waiting, so the locals captured by reference are still alive. It
  // returns a description of what went wrong, or an empty string.
  script.add(u"look, then click the first button"_s, [&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
      return u"no message box"_s;
    shownCaption = box->windowTitle();
    shownIcon = box->icon() == QMessageBox::Question ? u"question"_s : u"other"_s;
    shownText = box->text();
    QList<QAbstractButton*> row = box->buttons();
    // The order of buttons() need not be the order on the screen, which the platform's layout
    // decides, so the buttons are sorted by their left edge.
    std::sort(row.begin(), row.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList names;
    for (QAbstractButton* button : row)
      names << button->text();
    shownButtons = names.join(u'|');
    // If no button has the focus, shownFocus stays empty and the comparison at the end fails.
    if (auto* button = qobject_cast<QAbstractButton*>(box->focusWidget()))
      shownFocus = button->text();
    // Comes last because the click closes the box. It also proves the order: the leftmost button
    // has to give the answer Yes expected below.
    QTest::mouseClick(row.first(), Qt::LeftButton);
    return QString();
  });

  QCOMPARE(ask(question, &parent), u"Yes"_s);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  QCOMPARE(shownCaption, u"確認"_s);
  QCOMPARE(shownIcon, u"question"_s);
  QCOMPARE(shownText, text);
  QCOMPARE(shownButtons, buttons);
  QCOMPARE(shownFocus, focused);
}

void TestMessageBoxes::errorBox() {
  QWidget parent;
  DialogScript script;
  script.add(u"error"_s);

  showError(&parent, u"ファイル /x は開けません"_s);
  QCOMPARE(script.problems().join(u" / "_s), QString());
  // Must come before constFirst(), which needs a list that is not empty; a failed QCOMPARE leaves
  // the function.
  QCOMPARE(script.shownErrors().size(), 1);
  const DialogScript::Box box = script.shownErrors().constFirst();
  QCOMPARE(box.caption, QCoreApplication::applicationName());
  // The message passed in ends in a double-byte character, so the box shows it with a stop added,
  // as in the fullStop rows.
  QCOMPARE(box.text, u"ファイル /x は開けません."_s);
  QCOMPARE(box.icon, int(QMessageBox::Critical));
  QCOMPARE(box.buttons, 1);
}

// Both boxes sit in the middle of the screen of the active window, not over
// their parent.
void TestMessageBoxes::centredOnTheScreen_data() {
  QTest::addColumn<bool>("question");
  QTest::newRow("question") << true;
  QTest::newRow("error box") << false;
}

void TestMessageBoxes::centredOnTheScreen() {
  QFETCH(bool, question);
  QWidget parent;
  // Small and near the corner, with its centre at about (109, 59), so a box centred over the
  // parent would be clearly off the middle of the screen.
  parent.setGeometry(10, 10, 200, 100);
  parent.show();
  QApplication::setActiveWindow(&parent);
  // The box goes to the screen of the active window, so the parent must really be active before a
  // box opens.
  QVERIFY(QTest::qWaitForWindowActive(&parent));

  DialogScript script;
  QRect shown;
  // The geometry has to be read while the box is open. Esc then closes either kind of box, and the
  // answer to the question is ignored.
  script.add(u"look, then Esc"_s, [&](QWidget* box) {
    shown = box->geometry();
    QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    return QString();
  });
  if (question)
    askToSaveChanges(&parent);
  else
    showError(&parent, u"ファイル /x は開けません"_s);

  QCOMPARE(script.problems().join(u" / "_s), QString());
  // A rectangle that was never set is invalid, so this fails if the step did not run.
  QVERIFY(shown.isValid());
  // Give or take the rounding of an odd size.
  const QPoint off = shown.center() - parent.screen()->availableGeometry().center();
  QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
           qPrintable(u"%1 off the middle by %2,%3"_s.arg(question ? u"question"_s : u"error box"_s)
                          .arg(off.x())
                          .arg(off.y())));
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
