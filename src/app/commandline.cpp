#include "app/commandline.h"

#include "platform/apptitle.h"
#include "platform/translations.h"

#include <cstdio>
#include <cstring>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

void answerHelpAndVersion(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--") == 0)
      return; // only file names follow
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(word, option) != 0)
        continue;
      QCoreApplication app(argc, argv);
      QCoreApplication::setApplicationName(applicationTitle(app.applicationFilePath()));
      installJapaneseTranslations(app);
      fileToOpen(QCoreApplication::arguments()); // prints the answer and ends the process
      return;
    }
  }
}

QString fileToOpen(const QStringList& arguments) {
  QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("ウィキペディアの記事をウィキ記法で書くエディタ。\n"
                     "An editor for writing Wikipedia articles in wiki markup."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("file"),
      QStringLiteral("開くファイル (シフトJIS のテキスト)。The file to open (Shift-JIS text)."),
      QStringLiteral("[file]"));
  parser.process(arguments);

  const QStringList files = parser.positionalArguments();
  if (files.isEmpty())
    return QString();
  // One window holds one document.
  if (files.size() > 1) {
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    const QByteArray others =
        (u'"' + files.mid(1).join(QStringLiteral("\" \"")) + u'"').toLocal8Bit();
    std::fprintf(stderr,
                 "%s: 開くのは最初のファイルだけです。開かないファイル: %s\n"
                 "%s: only the first file is opened; not opened: %s\n",
                 name.constData(), others.constData(), name.constData(), others.constData());
  }
  // Taken from the folder the program starts in, before a file dialog can
  // change the current folder.
  return QFileInfo(files.first()).absoluteFilePath();
}

} // namespace qm
