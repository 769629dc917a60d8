// quillmark_bench: times the editor's real paths against the bare parts
// they are made of, in the same run, and prints one table.
//
//   quillmark_bench [--quick] [--only files|commands|find|typing|markup|journal|process|peers]...
//
// --quick takes at most three runs a scenario, for a look rather than
// figures. The program runs itself with --child for the scenarios that
// need a process of their own.

#include "barewindow.h"
#include "context.h"

#include <cstdio>
#include <QApplication>
#include <QTemporaryDir>

namespace {

// The offscreen platform warns about every window it sizes, and Qt about a
// missing runtime folder in every process; the table is easier to read
// without them.
QtMessageHandler standardHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!message.startsWith(QLatin1String("This plugin does not support")) &&
      !message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    standardHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[]) {
  standardHandler = qInstallMessageHandler(quietHandler);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A blinking caret repaints on its own timer, in the middle of a timing.
  QApplication::setCursorFlashTime(0);

  const QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.value(0) == QLatin1String("--child"))
    return bench::runChild(arguments.mid(1));

  QStringList only;
  bool quick = false;
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--quick")) {
      quick = true;
    } else if (arguments[i] == QLatin1String("--only") && i + 1 < arguments.size()) {
      only.append(arguments[++i]);
    } else {
      std::fprintf(stderr, "usage: quillmark_bench [--quick] [--only "
                           "files|commands|find|typing|markup|journal|process|peers]...\n");
      return 2;
    }
  }
  auto wanted = [&](const char* group) {
    return only.isEmpty() || only.contains(QLatin1String(group));
  };

  QTemporaryDir folder;
  bench::require(folder.isValid(), "making a temporary folder");
  bench::Report report;
  bench::Context context;
  context.report = &report;
  context.quick = quick;
  std::fprintf(stderr, "writing the input files...\n");
  context.inputs = bench::Inputs::make(folder.path());
  context.look = bench::Look::ofEditor();

  if (wanted("files"))
    bench::runFileScenarios(context);
  if (wanted("commands"))
    bench::runCommandScenarios(context);
  if (wanted("find"))
    bench::runFindScenarios(context);
  if (wanted("typing"))
    bench::runTypingScenarios(context);
  if (wanted("markup"))
    bench::runMarkupScenarios(context);
  if (wanted("journal"))
    bench::runJournalScenarios(context);
  if (wanted("process"))
    bench::runProcessScenarios(context);
  if (wanted("peers"))
    bench::runPeerScenarios(context);
  report.print();
  return 0;
}
