#include "platform/apptitle.h"
#include "platform/translations.h"
#include "window/quillmark.h"

#include <csignal>
#include <QApplication>

int main(int argc, char* argv[]) {
  // A write past the file size limit then fails with EFBIG, which Save
  // reports, instead of ending the program and every unsaved character.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(qm::applicationTitle(QApplication::applicationFilePath()));
  QApplication::setWindowIcon(TQuillmark::icon());
  qm::installJapaneseTranslations(app);

  TQuillmark window;
  window.show();
  return app.exec();
}
