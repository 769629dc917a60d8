// The window as designed: caption, layout of the three text areas, focus
// and tab order, the application title and the date separator.

#include "platform/apptitle.h"
#include "platform/datesep.h"
#include "support/shownwindow.h"

#include <QAction>

class WindowTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void designedWindow();
  void hidingHoldingAreasGivesTheirRoomToTheDocument();
  void tabOrder();
  void applicationTitle_data();
  void applicationTitle();
  void dateSeparator_data();
  void dateSeparator();
};

void WindowTest::designedWindow() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  QCOMPARE(w.windowTitle(), QString("WIKIPEDIA The Free Encyclopedia"));
  QCOMPARE(w.pos(), QPoint(191, 106));
  QCOMPARE(w.centralWidget()->size(), QSize(611, 617));
  QCOMPARE(w.Memo2->geometry(), QRect(0, 0, 611, 25));
  QCOMPARE(w.Memo1->geometry(), QRect(0, 25, 611, 566));
  QCOMPARE(w.Memo3->geometry(), QRect(0, 591, 611, 26));
  QCOMPARE(QApplication::focusWidget(), w.Memo1);
  QCOMPARE(w.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  for (qm::TextArea* area : {w.Memo1, w.Memo2, w.Memo3}) {
    QVERIFY(area->model()->text().isEmpty());
    QVERIFY(!area->model()->isModified());
    QVERIFY(!area->acceptDrops());
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
  QVERIFY(w.acceptDrops()); // files only: the text areas take none
  QCOMPARE(w.Memo1->font().pixelSize(), 19);
  QCOMPARE(w.Memo2->font().pixelSize(), 13);
  QVERIFY(!w.windowIcon().isNull());
}

void WindowTest::hidingHoldingAreasGivesTheirRoomToTheDocument() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  w.mnuExShow2->trigger();
  w.mnuExShow3->trigger();
  QVERIFY(!w.mnuExShow2->isChecked());
  QVERIFY(!w.Memo2->isVisible());
  QTRY_COMPARE(w.Memo1->geometry(), QRect(0, 0, 611, 617));
  w.mnuExShow2->trigger();
  w.mnuExShow3->trigger();
  QVERIFY(w.mnuExShow3->isChecked());
  QTRY_COMPARE(w.Memo1->geometry(), QRect(0, 25, 611, 566));
  QCOMPARE(w.Memo2->geometry(), QRect(0, 0, 611, 25));
  QCOMPARE(w.Memo3->geometry(), QRect(0, 591, 611, 26));
}

void WindowTest::tabOrder() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  shown.key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w.Memo2);
  shown.key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w.Memo3);
  shown.key(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), w.Memo2);
  QVERIFY(w.Memo2->model()->text().isEmpty()); // Tab moved the focus, typed nothing
}

void WindowTest::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/quillmark"
                         << "quillmark";
  QTest::newRow("capitals with an extension") << "C:/bin/QUILLMARK.EXE"
                                              << "Quillmark";
  QTest::newRow("cut at the first dot") << "/opt/Quill.Mark.exe"
                                        << "Quill";
  QTest::newRow("one letter") << "/x/Q.exe"
                              << "Q";
}

void WindowTest::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(qm::applicationTitle(path), title);
}

void WindowTest::dateSeparator_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("separator");
  QTest::newRow("Japanese") << "ja_JP"
                            << "/";
  QTest::newRow("German") << "de_DE"
                          << ".";
  QTest::newRow("Dutch") << "nl_NL"
                         << "-";
  QTest::newRow("longer than one character") << "hu_HU"
                                             << "/";
  QTest::newRow("month spelt out, only a space") << "C"
                                                 << "/";
}

void WindowTest::dateSeparator() {
  QFETCH(QString, locale);
  QFETCH(QString, separator);
  QCOMPARE(QString(qm::dateSeparator(QLocale(locale))), separator);
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
