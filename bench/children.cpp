// The measuring side of the start-up and memory scenarios, run in a child
// process of the benchmark. Prints its figures on one line.

#include "barecodec.h"
#include "barewindow.h"
#include "context.h"
#include "editorwindow.h"
#include "platform/textarea.h"
#include "settle.h"
#include "support/windowparts.h"
#include "window/quillmark.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace bench {

namespace {

std::unique_ptr<QWidget> makeWindow(const QString& side, const Look& look) {
  if (side == QLatin1String("editor"))
    return std::make_unique<TQuillmark>();
  if (side == QLatin1String("editor-plain")) {
    auto window = std::make_unique<TQuillmark>();
    withoutMarkupStyles(*window);
    return window;
  }
  return std::make_unique<BareWindow>(look, side == QLatin1String("bare+menus"));
}

// The text area a person types into first.
QPlainTextEdit* firstEdit(QWidget* window) {
  if (auto* editor = dynamic_cast<TQuillmark*>(window))
    return qmtest::documentArea(editor);
  return static_cast<BareWindow*>(window)->main;
}

// Construct, show, and handle events until the window is exposed and idle.
// The first window of the process, then the median of five more. The first
// is also given a key, and the moment it shows on screen is printed as a
// time of the monotonic clock, for the parent to count from the moment it
// started this process.
int startup(const QString& side, const Look& look) {
  std::unique_ptr<QWidget> window;
  const Nanos first = timed([&] {
    window = makeWindow(side, look);
    showExposed(window.get());
  });
  QPlainTextEdit* edit = firstEdit(window.get());
  showActive(window.get(), edit);
  QTest::keyClick(edit, Qt::Key_A);
  settle();
  const qint64 echoed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  require(edit->toPlainText() == QLatin1String("a"), "the first key showing");
  std::vector<double> again;
  for (int i = 0; i < 5; ++i) {
    std::unique_ptr<QWidget> another;
    again.push_back(double(timed([&] {
      another = makeWindow(side, look);
      showExposed(another.get());
    })));
  }
  std::printf("%lld %.0f %lld\n", static_cast<long long>(first), median(again),
              static_cast<long long>(echoed));
  return 0;
}

// A figure of /proc/self/status, in bytes.
double status(const char* key) {
  QFile file(QStringLiteral("/proc/self/status"));
  require(file.open(QIODevice::ReadOnly | QIODevice::Text), "reading /proc/self/status");
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024;
  }
  require(false, "a figure in /proc/self/status");
  return 0;
}

// Starts the peak (VmHWM) again from what is resident now.
void resetPeak() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  require(file.open(QIODevice::WriteOnly) && file.write("5") == 1, "resetting the memory peak");
}

int memory(const QString& side, const Look& look, const QString& path) {
  std::unique_ptr<QWidget> window = makeWindow(side, look);
  showExposed(window.get());
  const double before = status("VmRSS");
  resetPeak();
  if (auto* editor = dynamic_cast<TQuillmark*>(window.get())) {
    require(editor->loadDocument(path), "loading in the editor");
  } else {
    auto* bare = static_cast<BareWindow*>(window.get());
    QString text;
    {
      const QByteArray bytes = readWholeFile(path);
      text = decodeCp932(bytes);
    }
    bare->main->setPlainText(text);
  }
  settle();
  std::printf("%.0f %.0f %.0f\n", before, status("VmHWM"), status("VmRSS"));
  return 0;
}

} // namespace

int runChild(const QStringList& arguments) {
  const QString what = arguments.value(0);
  const QString side = arguments.value(1);
  const Look look = Look::fromArgument(arguments.value(2));
  if (what == QLatin1String("startup"))
    return startup(side, look);
  if (what == QLatin1String("memory"))
    return memory(side, look, arguments.value(3));
  std::fprintf(stderr, "quillmark_bench: unknown child task\n");
  return 2;
}

} // namespace bench
