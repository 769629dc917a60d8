// Start-up and memory, each side in child processes of its own so that
// neither finds the other's fonts, caches or heap: the benchmark runs
// itself again with "--child".

#include "context.h"

#include <QCoreApplication>
#include <QProcess>

namespace bench {

namespace {

// The child's one line of numbers.
QList<double> runSelf(const QStringList& arguments) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              QStringList{QStringLiteral("--child")} + arguments);
  require(child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit &&
              child.exitCode() == 0,
          "a child process measuring");
  QList<double> numbers;
  const QStringList words = QString::fromLatin1(child.readAllStandardOutput())
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& word : words)
    numbers.append(word.toDouble());
  return numbers;
}

const QString kEditor = QStringLiteral("editor");
const QString kBare = QStringLiteral("bare");

void startup(const Context& context) {
  Samples first, again;
  const QString look = context.look.toArgument();
  auto measure = [&](const QString& side, std::vector<double>& firsts,
                     std::vector<double>& agains) {
    const QList<double> numbers = runSelf({QStringLiteral("startup"), side, look});
    require(numbers.size() == 2, "start-up figures");
    firsts.push_back(numbers[0]);
    agains.push_back(numbers[1]);
    return 0;
  };
  interleave(
      context.reps(9), [&] { return measure(kEditor, first.ours, again.ours); },
      [&] { return measure(kBare, first.base, again.base); });
  const QString baseline = QStringLiteral("QMainWindow with three bare QPlainTextEdits");
  context.report->add(QStringLiteral("start-up to shown and idle, new process"), baseline, first,
                      1.3);
  context.report->add(QStringLiteral("start-up, another window in the same process"), baseline,
                      again, 0);
}

void memory(const Context& context) {
  Samples peak, resident;
  const QString look = context.look.toArgument();
  auto measure = [&](const QString& side, std::vector<double>& peaks,
                     std::vector<double>& residents) {
    const QList<double> numbers =
        runSelf({QStringLiteral("memory"), side, look, context.inputs.mb20});
    require(numbers.size() == 3, "memory figures");
    // Before loading, peak while loading, after loading.
    peaks.push_back(numbers[1] - numbers[0]);
    residents.push_back(numbers[2] - numbers[0]);
    return 0;
  };
  interleave(
      context.reps(3), [&] { return measure(kEditor, peak.ours, resident.ours); },
      [&] { return measure(kBare, peak.base, resident.base); });
  const QString baseline = QStringLiteral("three bare QPlainTextEdits, iconv + setPlainText");
  context.report->addMemory(QStringLiteral("memory peak while loading 20 MB"), baseline, peak, 1.2);
  context.report->addMemory(QStringLiteral("memory held with 20 MB loaded"), baseline, resident,
                            1.2);
}

} // namespace

void runProcessScenarios(const Context& context) {
  startup(context);
  memory(context);
}

} // namespace bench
