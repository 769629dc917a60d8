#pragma once

#include "barewindow.h"
#include "report.h"

#include <QString>

namespace bench {

// The generated files, all in one temporary folder.
struct Inputs {
  QString folder;
  QString kb1;      // 1 KB article
  QString mb1;      // 1 MB article
  QString mb20;     // 20 MB article
  QString mb100;    // 100 MB article
  QString mb50;     // 50 MB article
  QString line5mb;  // 5 MB on a single line
  QString line50mb; // 50 MB on a single line
  QString line100k; // a single line of 100,000 characters
  // Single lines of Japanese text of 1,000, 5,000 and 10,000 characters, and
  // one of 10,000 ASCII characters (words and spaces).
  QString line1k;
  QString line5k;
  QString line10k;
  QString line10kAscii;
  QString mb20utf8;  // the 20 MB article's text in UTF-8 (about 30 MB)
  QString mb100utf8; // the 100 MB article's text in UTF-8

  // Writes every file into `folder`.
  static Inputs make(const QString& folder);
};

struct Context {
  Inputs inputs;
  Look look;
  Report* report = nullptr;
  bool quick = false;

  // Repetitions for a scenario: `normal`, or a few for a quick look.
  int reps(int normal) const { return quick ? qMin(normal, 3) : normal; }
};

// Stops the benchmark with a message when a side did not do its work: a
// comparison is only worth printing when both did the same thing.
void require(bool ok, const char* what);

// The scenario groups, each adding its rows to the report.
void runFileScenarios(const Context& context);
void runCommandScenarios(const Context& context);
void runFindScenarios(const Context& context);
void runTypingScenarios(const Context& context);
void runMarkupScenarios(const Context& context);
void runProcessScenarios(const Context& context);
// Against Geany, FeatherPad and Mousepad from the X side, when installed.
void runPeerScenarios(const Context& context);
void runJournalScenarios(const Context& context);

// The measuring side of runProcessScenarios(), in a child process.
int runChild(const QStringList& arguments);

} // namespace bench
