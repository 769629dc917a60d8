#include "platform/apptitle.h"
#include "platform/translations.h"
#include "window/quillmark.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(qm::applicationTitle(QApplication::applicationFilePath()));
  QApplication::setWindowIcon(TQuillmark::icon());
  qm::installJapaneseTranslations(app);

  TQuillmark window;
  window.show();
  return app.exec();
}
