// Quillmark against the desktop editors people compare it with (Geany,
// FeatherPad, Mousepad), each a real process on an X server and window
// manager of the benchmark's own, driven and read from the X side: keys go
// in with xdotool, and the moment a program has handled them is when it
// copies what they typed to the clipboard, read back with xclip.
//
// Every program opens the same generated Shift-JIS files and is checked to
// show the Japanese text. Open times are net of each program's own fixed
// costs: the peers are started with the file and their empty start is taken
// off; Quillmark opens through its dialog and the same open of a 1 KB file
// is taken off.

#include "barecodec.h"
#include "context.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <sys/prctl.h>

namespace bench {

namespace {

qint64 now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Everything the benchmark starts here goes with it, should it stop early.
void endWithUs(QProcess& process) {
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool installed(const QString& program) {
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// An X server and a window manager of our own.
class XSession {
public:
  ~XSession() {
    for (QProcess* process : {&m_windowManager, &m_server}) {
      process->kill();
      process->waitForFinished(5000);
    }
  }

  bool start(const QString& home) {
    int display = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) && display < 200)
      ++display;
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    endWithUs(m_server);
    endWithUs(m_windowManager);
    m_server.setProcessEnvironment(m_env);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), "-screen", "0",
                                            "1280x1024x24", "-nolisten", "tcp"});
    if (!poll(10000, [&] { return run("xdotool", {"getdisplaygeometry"}).ok; }))
      return false;
    m_windowManager.setProcessEnvironment(m_env);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return poll(10000, [&] {
      return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.contains("window id");
    });
  }

  QProcessEnvironment env() const { return m_env; }

  struct Result {
    bool ok = false;
    QByteArray out;
  };
  Result run(const char* program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.start(QLatin1String(program), arguments);
    Result result;
    result.ok = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
                process.exitCode() == 0;
    result.out = process.readAllStandardOutput();
    return result;
  }
  // Keys by name, separated by spaces ("ctrl+Home End").
  void key(const QString& keys, int delay = 5) const {
    run("xdotool", QStringList{"key", "--delay", QString::number(delay)} +
                       keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
  }
  void type(const QString& text, int delay = 5) const {
    run("xdotool", {"type", "--delay", QString::number(delay), text});
  }
  QString clipboard() const {
    return QString::fromUtf8(run("xclip", {"-o", "-selection", "clipboard"}).out);
  }
  qint64 focusedPid() const {
    return run("xdotool", {"getwindowfocus", "getwindowpid"}).out.trimmed().toLongLong();
  }
  QByteArray focusedWindow() const { return run("xdotool", {"getwindowfocus"}).out.trimmed(); }
  QString focusedCaption() const {
    return QString::fromUtf8(run("xdotool", {"getwindowfocus", "getwindowname"}).out).trimmed();
  }

  // Runs `done` until it holds, for at most `ms` milliseconds.
  template <typename F> static bool poll(int ms, F&& done) {
    const qint64 deadline = now() + qint64(ms) * 1000000;
    while (now() < deadline) {
      if (done())
        return true;
      QThread::msleep(5);
    }
    return false;
  }

private:
  QProcessEnvironment m_env;
  QProcess m_server;
  QProcess m_windowManager;
};

struct Program {
  QString name;
  QString executable;
  QStringList arguments;   // before the file
  QStringList environment; // NAME=value
  bool viaDialog = false;  // opens files through its dialog only
};

// One running editor.
class Editor {
public:
  Editor(const XSession& x, const Program& program, const QString& file = QString()) : m_x(x) {
    QProcessEnvironment env = x.env();
    for (const QString& pair : program.environment)
      env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    endWithUs(m_process);
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments = program.arguments;
    if (!file.isEmpty())
      arguments << file;
    started = now();
    m_process.start(program.executable, arguments);
  }
  ~Editor() {
    m_process.kill();
    m_process.waitForFinished(10000);
  }

  // Until the program's window has the keyboard focus.
  bool waitForFocus(int ms = 60000) {
    const qint64 pid = m_process.processId();
    if (!XSession::poll(ms, [&] { return m_x.focusedPid() == pid; }))
      return false;
    m_main = m_x.focusedWindow();
    return true;
  }

  // Until the focused window's caption names `file`. Every program puts the
  // file's name in its caption once it has read the file, and some take keys
  // into an empty text before that, which would time an open that has not
  // happened yet.
  bool waitForCaption(const QString& file, int ms = 600000) {
    const QString name = QFileInfo(file).fileName();
    return XSession::poll(ms, [&] { return m_x.focusedCaption().contains(name); });
  }

  // Types a fresh three-letter word, selects it and copies it; true once it
  // is on the clipboard, which happens only when the program has handled
  // every key sent before. Keys can be lost on the way: the first ones a
  // window gets when it has just got the focus back from a dialog, and those
  // that reach it while a modal dialog of its own (a progress dialog) blocks
  // it. So a new word goes out when only part of one arrives, and whenever
  // the window gets the focus back; any of them arriving counts.
  bool echo(int ms = 600000) {
    QStringList words;
    auto send = [&] {
      static int count = 0;
      ++count;
      const QString word = QStringLiteral("q%1%2")
                               .arg(QChar(u'a' + count % 26))
                               .arg(QChar(u'a' + (count / 26) % 26));
      words << word;
      m_x.key(QStringList(word.begin(), word.end()).join(QLatin1Char(' ')) +
                  QStringLiteral(" shift+Left shift+Left shift+Left ctrl+c"),
              1);
    };
    send();
    QByteArray focus = m_main;
    QString seen = m_lastWord;
    const bool echoed = XSession::poll(ms, [&] {
      const QString copied = m_x.clipboard();
      if (words.contains(copied)) {
        m_lastWord = copied;
        return true;
      }
      const QByteArray focused = m_x.focusedWindow();
      if (focused == m_main && focus != m_main) {
        clickInside();
        send();
      } else if (copied != seen && words.size() < 20) {
        send();
      }
      focus = focused;
      seen = copied;
      return false;
    });
    return echoed;
  }

  // Opens `path` through the program's own dialog, from the moment Return is
  // pressed until the program is back for keys.
  bool openThroughDialog(const QString& path, qint64* pressed) {
    m_x.key(QStringLiteral("ctrl+o"));
    if (!XSession::poll(20000, [&] {
          const QByteArray focused = m_x.focusedWindow();
          return !focused.isEmpty() && focused != m_main;
        }))
      return false;
    m_x.key(QStringLiteral("ctrl+a"));
    m_x.type(path);
    const QByteArray dialog = m_x.focusedWindow();
    *pressed = now();
    m_x.key(QStringLiteral("Return"));
    if (!XSession::poll(20000, [&] { return m_x.focusedWindow() != dialog; }))
      return false;
    clickInside();
    return true;
  }

  // Qt's file dialog can leave its completion list up after it closes, and
  // the list takes every key; a click into the window closes it.
  void clickInside() {
    m_x.run("xdotool",
            {"mousemove", "--window", QString::fromLatin1(m_main), "200", "300", "click", "1"});
  }

  qint64 started = 0;

private:
  const XSession& m_x;
  QByteArray m_main;
  QString m_lastWord;
  QProcess m_process;
};

class Peers {
public:
  Peers(const Context& context, XSession& x, const QString& home) : m_context(context), m_x(x) {
    const QString quillmark =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../src/quillmark");
    m_programs.push_back({QStringLiteral("Quillmark"), quillmark, {}, {}, true});
    if (installed(QStringLiteral("geany"))) {
      // Geany decodes with its default open encoding.
      const QString config = home + QStringLiteral("/geany");
      QDir().mkpath(config);
      QFile conf(config + QStringLiteral("/geany.conf"));
      require(conf.open(QIODevice::WriteOnly) &&
                  conf.write("[geany]\npref_editor_default_open_encoding=SHIFT_JIS\n") > 0,
              "writing Geany's settings");
      m_programs.push_back(
          {QStringLiteral("Geany"),
           QStringLiteral("geany"),
           {QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("-c"), config},
           {}});
    }
    if (installed(QStringLiteral("featherpad"))) {
      // FeatherPad guesses the encoding from the locale's language.
      m_programs.push_back(
          {QStringLiteral("FeatherPad"),
           QStringLiteral("featherpad"),
           {},
           {QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_ALL=ja_JP.UTF-8")}});
    }
    if (installed(QStringLiteral("mousepad"))) {
      m_programs.push_back({QStringLiteral("Mousepad"),
                            QStringLiteral("mousepad"),
                            {QStringLiteral("--encoding=SHIFT_JIS")},
                            {}});
    }
  }

  bool hasPeers() const { return m_programs.size() > 1; }

  // Opens the 1 KB article and copies its first line: every program must
  // show the Japanese text, or it would win by doing less.
  void checkText() {
    const QString expected = decodeCp932(readWholeFile(m_context.inputs.kb1)).section('\n', 0, 0);
    for (const Program& program : m_programs) {
      std::fprintf(stderr, "  checking that %s shows the text...\n", qPrintable(program.name));
      Editor editor(m_x, program, program.viaDialog ? QString() : m_context.inputs.kb1);
      require(editor.waitForFocus(), "a program's window taking the focus");
      qint64 pressed = 0;
      if (program.viaDialog)
        require(editor.openThroughDialog(m_context.inputs.kb1, &pressed), "opening a file");
      // The keys copy the same line however often they come, so they may
      // simply come again should the first ones be lost.
      bool shown = false;
      for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
        m_x.key(QStringLiteral("ctrl+Home shift+End ctrl+c"));
        shown = XSession::poll(2000, [&] {
          const QString line = m_x.clipboard().trimmed();
          return line.size() >= 10 && expected.startsWith(line);
        });
      }
      if (!shown)
        std::fprintf(stderr, "  %s shows: %s\n", qPrintable(program.name),
                     qPrintable(m_x.clipboard().left(80)));
      require(shown, "every program showing the Japanese text of the file");
    }
  }

  // Start-up: from starting the process until a key shows.
  double startup(const Program& program) {
    Editor editor(m_x, program);
    require(editor.waitForFocus() && editor.echo(), "a program starting");
    return double(now() - editor.started);
  }

  // Opening `path` until a key typed after it shows, as a user waits for it.
  double open(const Program& program, const QString& path) {
    if (!program.viaDialog) {
      // Only peers open files given on their command line. A slow one shows
      // no window at all until it has read a large file; one that refuses
      // the file (a size limit of its own) is left out of the row.
      Editor editor(m_x, program, path);
      if (!editor.waitForFocus(600000) || !editor.waitForCaption(path, 300000))
        return std::numeric_limits<double>::quiet_NaN();
      require(editor.echo(), "a program echoing keys after opening a file");
      return double(now() - editor.started);
    }
    // Nothing is typed before: a changed text would bring up the question
    // whether to save it.
    Editor editor(m_x, program);
    require(editor.waitForFocus(), "a program starting");
    qint64 pressed = 0;
    require(editor.openThroughDialog(path, &pressed), "opening a file through the dialog");
    require(editor.waitForCaption(path) && editor.echo(), "a key echoed after opening a file");
    return double(now() - pressed);
  }

  // Keys typed at the end of the first line of `path`, until they show.
  double typing(const Program& program, const QString& path, int keys) {
    std::unique_ptr<Editor> editor;
    if (program.viaDialog) {
      editor = std::make_unique<Editor>(m_x, program);
      qint64 pressed = 0;
      require(editor->waitForFocus() && editor->openThroughDialog(path, &pressed) &&
                  editor->waitForCaption(path),
              "opening a file");
    } else {
      editor = std::make_unique<Editor>(m_x, program, path);
      require(editor->waitForFocus(600000) && editor->waitForCaption(path),
              "a program opening a file");
    }
    // A peer that does not keep up within a minute is left out of the row.
    auto echoed = [&] {
      if (editor->echo(program.viaDialog ? 600000 : 60000))
        return true;
      require(!program.viaDialog, "Quillmark echoing keys");
      std::fprintf(stderr, "  %s did not echo keys typed in %s within a minute\n",
                   qPrintable(program.name), qPrintable(QFileInfo(path).fileName()));
      return false;
    };
    m_x.key(QStringLiteral("ctrl+Home End"));
    if (!echoed())
      return std::numeric_limits<double>::quiet_NaN();
    const qint64 start = now();
    m_x.key(QStringList(keys, QStringLiteral("a")).join(QLatin1Char(' ')), 1);
    if (!echoed())
      return std::numeric_limits<double>::quiet_NaN();
    return double(now() - start);
  }

  // Runs `measure` on every program `reps` times, the order turning each
  // time; one list of figures per program.
  template <typename F> std::vector<std::vector<double>> each(int reps, F&& measure) {
    std::vector<std::vector<double>> figures(m_programs.size());
    for (int rep = 0; rep < reps; ++rep) {
      for (size_t k = 0; k < m_programs.size(); ++k) {
        const size_t i = (k + size_t(rep)) % m_programs.size();
        figures[i].push_back(measure(m_programs[i]));
      }
    }
    return figures;
  }

  // A row: Quillmark against the peer with the lowest median; every peer's
  // median in the baseline column.
  void add(const QString& scenario, const std::vector<std::vector<double>>& figures, double goal) {
    auto opened = [&](size_t i) {
      return std::none_of(figures[i].begin(), figures[i].end(),
                          [](double f) { return std::isnan(f); });
    };
    size_t best = 0;
    QStringList medians;
    for (size_t i = 1; i < m_programs.size(); ++i) {
      if (!opened(i)) {
        medians << QStringLiteral("%1 gave no result").arg(m_programs[i].name);
        continue;
      }
      if (best == 0 || median(figures[i]) < median(figures[best]))
        best = i;
      medians << QStringLiteral("%1 %2 ms")
                     .arg(m_programs[i].name)
                     .arg(median(figures[i]) / 1e6, 0, 'f', 0);
    }
    if (best == 0) {
      std::fprintf(stderr, "  %s: no peer gave a result (%s)\n", qPrintable(scenario),
                   qPrintable(medians.join(QStringLiteral(", "))));
      return;
    }
    Samples samples{figures[0], figures[best]};
    m_context.report->add(scenario,
                          QStringLiteral("best peer: %1 (%2)")
                              .arg(m_programs[best].name, medians.join(QStringLiteral(", "))),
                          samples, goal);
  }

  const std::vector<Program>& programs() const { return m_programs; }

private:
  const Context& m_context;
  XSession& m_x;
  std::vector<Program> m_programs;
};

// Each figure less the median of the program's own fixed cost.
std::vector<std::vector<double>> net(std::vector<std::vector<double>> figures,
                                     const std::vector<std::vector<double>>& fixed) {
  for (size_t i = 0; i < figures.size(); ++i) {
    const double cost = median(fixed[i]);
    for (double& f : figures[i])
      f -= cost;
  }
  return figures;
}

} // namespace

void runPeerScenarios(const Context& context) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "xprop"}) {
    if (!installed(QLatin1String(tool))) {
      std::fprintf(stderr, "peers: %s is missing; skipped (scripts/bench.sh --install-peers)\n",
                   tool);
      return;
    }
  }
  QTemporaryDir home;
  require(home.isValid(), "making a home folder for the peers");
  XSession x;
  require(x.start(home.path()), "starting Xvfb and openbox");
  Peers peers(context, x, home.path());
  if (!peers.hasPeers()) {
    std::fprintf(stderr, "peers: none of geany, featherpad, mousepad is installed; skipped "
                         "(scripts/bench.sh --install-peers)\n");
    return;
  }
  peers.checkText();
  const Inputs& in = context.inputs;

  // What each program's open costs without the file's size: the peers'
  // empty start, Quillmark's open of a 1 KB file.
  auto fixed = [&](const Program& program) {
    return program.viaDialog ? peers.open(program, in.kb1) : peers.startup(program);
  };
  const auto starts =
      peers.each(context.reps(5), [&](const Program& p) { return peers.startup(p); });
  peers.add(QStringLiteral("peers: start-up to first key on screen"), starts, 0);
  const auto fixed20 = peers.each(context.reps(5), fixed);
  const auto open20 =
      peers.each(context.reps(5), [&](const Program& p) { return peers.open(p, in.mb20); });
  peers.add(QStringLiteral("peers: open 20 MB, net"), net(open20, fixed20), 0.9);
  const auto fixed100 = peers.each(context.reps(3), fixed);
  const auto open100 =
      peers.each(context.reps(3), [&](const Program& p) { return peers.open(p, in.mb100); });
  peers.add(QStringLiteral("peers: open 100 MB, net"), net(open100, fixed100), 0.9);

  // Per key, less the same keys in the 1 KB article.
  constexpr int kKeys = 20;
  const auto small =
      peers.each(context.reps(3), [&](const Program& p) { return peers.typing(p, in.kb1, kKeys); });
  auto line = peers.each(context.reps(3),
                         [&](const Program& p) { return peers.typing(p, in.line100k, kKeys); });
  line = net(line, small);
  for (auto& figures : line)
    for (double& f : figures)
      f /= kKeys;
  peers.add(QStringLiteral("peers: a key at the end of a 100,000-char line"), line, 0);
}

} // namespace bench
