// Start-up and memory, each side in child processes of its own so that
// neither finds the other's fonts, caches or heap: the benchmark runs
// itself again with "--child".

#include "context.h"

#include <chrono>
#include <QCoreApplication>
#include <QProcess>

namespace bench {

namespace {

qint64 monotonicNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The child's one line of numbers; `started` gets the moment it was started.
QList<double> runSelf(const QStringList& arguments, qint64* started = nullptr) {
  QProcess child;
  if (started)
    *started = monotonicNow();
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
const QString kBareWithMenus = QStringLiteral("bare+menus");

// Against the bare window, and against the bare window with the editor's
// menu bar (its captions over empty menus), which tells how much of the
// difference is Qt laying out and drawing a Japanese menu bar.
void startup(const Context& context) {
  Samples toKey, first, again, withMenus;
  const QString look = context.look.toArgument();
  // Shown and idle, the same in another window, and the first key on
  // screen counted from the start of the process.
  auto measure = [&](const QString& side) {
    qint64 started = 0;
    QList<double> numbers = runSelf({QStringLiteral("startup"), side, look}, &started);
    require(numbers.size() == 3, "start-up figures");
    numbers[2] -= double(started);
    return numbers;
  };
  for (int i = 0; i < context.reps(9); ++i) {
    // Each side goes first in turn.
    for (int k = 0; k < 3; ++k) {
      switch ((i + k) % 3) {
      case 0: {
        const QList<double> numbers = measure(kEditor);
        toKey.ours.push_back(numbers[2]);
        first.ours.push_back(numbers[0]);
        again.ours.push_back(numbers[1]);
        withMenus.ours.push_back(numbers[0]);
        break;
      }
      case 1: {
        const QList<double> numbers = measure(kBare);
        toKey.base.push_back(numbers[2]);
        first.base.push_back(numbers[0]);
        again.base.push_back(numbers[1]);
        break;
      }
      default:
        withMenus.base.push_back(measure(kBareWithMenus)[0]);
      }
    }
  }
  const QString baseline = QStringLiteral("QMainWindow with three bare QPlainTextEdits");
  context.report->add(QStringLiteral("start-up, process start to first key on screen"), baseline,
                      toKey, 1.3);
  context.report->add(QStringLiteral("start-up to shown and idle, new process"), baseline, first,
                      0);
  context.report->add(QStringLiteral("start-up, new process, bare window with menu bar"),
                      QStringLiteral("the same with the editor's menu captions, empty menus"),
                      withMenus, 0);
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

  // The markup's styles: the same editor without them.
  Samples styledPeak, styledResident;
  interleave(
      context.reps(3), [&] { return measure(kEditor, styledPeak.ours, styledResident.ours); },
      [&] {
        return measure(QStringLiteral("editor-plain"), styledPeak.base, styledResident.base);
      });
  context.report->addMemory(QStringLiteral("memory held with 20 MB loaded, markup styled"),
                            QStringLiteral("the same without markup styles"), styledResident, 1.2);
}

} // namespace

void runProcessScenarios(const Context& context) {
  startup(context);
  memory(context);
}

} // namespace bench
