#include "app/commandline.h"
#include "platform/apptitle.h"
#include "platform/translations.h"
#include "recovery/abnormalend.h"
#include "recovery/journal.h"
#include "recovery/startup.h"
#include "window/quillmark.h"

#include <csignal>
#include <optional>
#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
  // A write past the file size limit then fails with EFBIG, which Save
  // reports, instead of ending the program and every unsaved character.
  std::signal(SIGXFSZ, SIG_IGN);
  // A write to a reader that has gone (the X server's socket as the server
  // ends, error output to a closed terminal or log) then fails with EPIPE
  // instead of ending the program before the journal has the last keys:
  // Qt's X11 plugin sees the broken connection and exits, which keeps them.
  std::signal(SIGPIPE, SIG_IGN);
  qm::answerHelpAndVersion(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(qm::applicationTitle(QApplication::applicationFilePath()));
  QApplication::setWindowIcon(TQuillmark::icon());
  qm::installJapaneseTranslations(app);
  const QString file = qm::fileToOpen(QApplication::arguments());

  TQuillmark window;
  window.show();
  // Work left by an instance that did not end is offered first; the
  // journal is kept until the window has closed, and then goes with it.
  const auto journal = window.startJournal(qm::journal::Folder::defaultPath());
  // Declared after the journal, so that it goes first: the journal's own
  // end is the clean one that removes it.
  std::optional<qm::journal::AbnormalEnd> abnormalEnd;
  if (journal)
    abnormalEnd.emplace(journal.get());
  // Opened as Open opens a file, over the window: a failure shows Open's
  // error box there, and the fresh window stays.
  if (!file.isEmpty())
    QTimer::singleShot(0, &window, [&window, file] { window.openFile(file); });
  return app.exec();
}
