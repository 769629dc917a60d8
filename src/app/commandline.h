#pragma once

#include <QStringList>

namespace qm {

// The program's command line: `quillmark [FILE]`, with --help and --version.

// Answers --help and --version (-h, -v) on standard output and ends the
// process, before the program opens a display: they work in a terminal
// without one. Returns when the command line asks for neither.
void answerHelpAndVersion(int argc, char* argv[]);

// Returns the full path of the file to open at start, or an empty string
// when none is named. An unknown option ends the process with a message,
// as do --help and --version. Of several files only the first is opened; a
// line on standard error names the others.
QString fileToOpen(const QStringList& arguments);

} // namespace qm
