#include "app/commandline.h"

#include "format/filepath.h"
#include "platform/apptitle.h"
#include "platform/translations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

using Qt::StringLiterals::operator""_s;

namespace qm {

namespace {

constexpr const char* kOwnOptions[] = {"-h", "--help", "--help-all", "-v", "--version"};

// The options that QApplication takes for itself (Qt 6.4.2, X11), with one
// dash or two; some have their value after a "=".
constexpr const char* kQtOptions[] = {"platform",
                                      "platformpluginpath",
                                      "platformtheme",
                                      "plugin",
                                      "qwindowgeometry",
                                      "geometry",
                                      "qwindowtitle",
                                      "title",
                                      "qwindowicon",
                                      "icon",
                                      "session",
                                      "display",
                                      "name",
                                      "style",
                                      "stylesheet",
                                      "qmljsdebugger",
                                      "visual",
                                      "ncols",
                                      "cmap",
                                      "fn",
                                      "font",
                                      "bg",
                                      "background",
                                      "fg",
                                      "foreground",
                                      "btn",
                                      "button",
                                      "im",
                                      "inputstyle",
                                      "reverse",
                                      "testability",
                                      "widgetcount",
                                      "nograb",
                                      "dograb",
                                      "sync"};

bool isQtOption(const char* word) {
  const char* name = word + (word[1] == '-' ? 2 : 1);
  const size_t length = std::strcspn(name, "=");
  for (const char* option : kQtOptions) {
    if (std::strlen(option) == length && std::strncmp(name, option, length) == 0)
      return true;
  }
  return false;
}

[[noreturn]] void refuseUnknownOption(const QByteArray& program, const QByteArray& option) {
  std::fprintf(stderr,
               "%s: 不明なオプションです: %s\n"
               "%s: unknown option: %s\n"
               "%s --help で使い方を表示します。\n",
               program.constData(), option.constData(), program.constData(), option.constData(),
               program.constData());
  std::exit(2);
}

} // namespace

void answerHelpAndVersion(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--") == 0)
      return; // only file names follow
    if (word[0] != '-' || word[1] == '\0')
      continue;
    bool own = false;
    for (const char* option : kOwnOptions)
      own = own || std::strcmp(word, option) == 0;
    if (!own) {
      // Said here, before the program looks for a display, which it may not
      // have; Qt's own options wait for QApplication.
      if (!isQtOption(word))
        refuseUnknownOption(QFile::encodeName(applicationTitle(QFile::decodeName(argv[0]))), word);
      continue;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(applicationTitle(app.applicationFilePath()));
    installJapaneseTranslations(app);
    fileToOpen(QCoreApplication::arguments()); // prints the answer and ends the process
    return;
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
  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    const QString option = unknown.isEmpty()
                               ? parser.errorText()
                               : (unknown.first().size() == 1 ? u"-"_s : u"--"_s) + unknown.first();
    refuseUnknownOption(QCoreApplication::applicationName().toLocal8Bit(), option.toLocal8Bit());
  }
  // --help, --help-all and --version: answered, and the process ends.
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
  // change the current folder. Not cleaned by text: after a symbolic link
  // to a folder, ".." is where the link leads, not where it lies.
  return absolutePath(files.first());
}

} // namespace qm
