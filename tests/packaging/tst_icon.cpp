// The icon that the desktop shows for the installed program is the picture
// that the window itself shows.

#include "window/quillmark.h"

#include <QIcon>
#include <QImage>
#include <QtTest>

class IconTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void pngIsTheWindowIconPixelForPixel() {
    QImage png;
    QVERIFY(png.load(QStringLiteral(QM_ICON_PNG)));
    QCOMPARE(png.size(), QSize(32, 32));

    const QImage window = TQuillmark::icon().pixmap(QSize(32, 32)).toImage();
    QCOMPARE(window.size(), QSize(32, 32));
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32),
             window.convertToFormat(QImage::Format_ARGB32));
  }
};

QTEST_MAIN(IconTest)
#include "tst_icon.moc"
