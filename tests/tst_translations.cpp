// Qt's own texts (the standard edit menu, the file dialogs, the buttons of
// message boxes) speak Japanese once the translations are installed, like
// the rest of the interface, whatever the system locale.

#include "platform/textarea.h"
#include "platform/translations.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <memory>
#include <QAction>
#include <QMenu>
#include <QtTest>

class TranslationsTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase() { QVERIFY(qm::installJapaneseTranslations(*QCoreApplication::instance())); }

  void standardDialogTextsAreJapanese() {
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"),
             QString::fromUtf8("ファイル名(&N):"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
             QString::fromUtf8("キャンセル"));
  }

  void holdingAreaStandardMenuIsJapanese() {
    TQuillmark window;
    std::unique_ptr<QMenu> menu(qmtest::topHoldingArea(&window)->createStandardContextMenu());
    QStringList captions;
    for (const QAction* action : menu->actions())
      captions << action->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(captions.contains(QString::fromUtf8("元に戻す(&U)")), qPrintable(captions.join('|')));
    QVERIFY2(captions.contains(QString::fromUtf8("貼り付け(&P)")), qPrintable(captions.join('|')));
  }
};

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
