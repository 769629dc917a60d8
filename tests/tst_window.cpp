// The window as designed: caption, layout of the three text areas, focus
// and tab order, the application title and the date separator.

#include "platform/apptitle.h"
#include "platform/datesep.h"
#include "support/shownwindow.h"

#include <QAction>

// Checks a freshly shown window against fixed pixel geometry, focus, fonts and scroll bar
// policies, then two free functions against tables of inputs. Each window test builds its own
// ShownWindow and reaches the text areas through it, so hidden areas or moved focus in one test
// don't carry over to the next. Qt Test runs the private slots itself and pairs a slot with the
// one of the same name ending in _data, whose rows it feeds in one at a time.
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
  // The three areas stack without gaps and fill the central widget: 25 + 566 + 26 = 617, so a
  // change to one height must be matched in the others.
  QCOMPARE(shown.topHoldingArea()->geometry(), QRect(0, 0, 611, 25));
  QCOMPARE(shown.documentArea()->geometry(), QRect(0, 25, 611, 566));
  QCOMPARE(shown.bottomHoldingArea()->geometry(), QRect(0, 591, 611, 26));
  QCOMPARE(QApplication::focusWidget(), shown.documentArea());
  QCOMPARE(shown.documentArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  for (qm::TextArea* area :
       {shown.documentArea(), shown.topHoldingArea(), shown.bottomHoldingArea()}) {
    QVERIFY(area->model()->text().isEmpty());
    QVERIFY(!area->model()->isModified());
    QVERIFY(!area->acceptDrops());
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
  QVERIFY(w.acceptDrops()); // files only: the text areas take none
  // pixelSize() gives -1 for a font set in points, so these two checks also require sizes set in
  // pixels.
  QCOMPARE(shown.documentArea()->font().pixelSize(), 19);
  QCOMPARE(shown.topHoldingArea()->font().pixelSize(), 13);
  QVERIFY(!w.windowIcon().isNull());
}

void WindowTest::hidingHoldingAreasGivesTheirRoomToTheDocument() {
  ShownWindow shown;
  TQuillmark& w = shown.window;
  qmtest::trigger(&w, "mnuExShow2");
  qmtest::trigger(&w, "mnuExShow3");
  QVERIFY(!shown.action("mnuExShow2")->isChecked());
  QVERIFY(!shown.topHoldingArea()->isVisible());
  // Layout may be redone only when the event loop runs, so this polls instead of comparing once.
  // The document gains 25 + 26 to its 566 and starts at 0.
  QTRY_COMPARE(shown.documentArea()->geometry(), QRect(0, 0, 611, 617));
  qmtest::trigger(&w, "mnuExShow2");
  qmtest::trigger(&w, "mnuExShow3");
  QVERIFY(shown.action("mnuExShow3")->isChecked());
  QTRY_COMPARE(shown.documentArea()->geometry(), QRect(0, 25, 611, 566));
  QCOMPARE(shown.topHoldingArea()->geometry(), QRect(0, 0, 611, 25));
  QCOMPARE(shown.bottomHoldingArea()->geometry(), QRect(0, 591, 611, 26));
}

void WindowTest::tabOrder() {
  ShownWindow shown;
  shown.key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), shown.topHoldingArea());
  shown.key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), shown.bottomHoldingArea());
  // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
  shown.key(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), shown.topHoldingArea());
  QVERIFY(shown.topHoldingArea()->model()->text().isEmpty()); // Tab moved the focus, typed nothing
}

void WindowTest::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/quillmark"
                         << "quillmark";
  // The directory and extension go and the letters after the first are lowered: QUILLMARK.EXE
  // gives Quillmark. The row above shows that a small first letter is not raised.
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
  // Here and in the next row the locale offers no single-character separator, and a slash is
  // expected instead.
  QTest::newRow("longer than one character") << "hu_HU"
                                             << "/";
  QTest::newRow("month spelt out, only a space") << "C"
                                                 << "/";
}

void WindowTest::dateSeparator() {
  QFETCH(QString, locale);
  QFETCH(QString, separator);
  // QCOMPARE needs both sides to be of one type, hence the explicit QString.
  QCOMPARE(QString(qm::dateSeparator(QLocale(locale))), separator);
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
