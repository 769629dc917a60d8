/*
 * Generates the texts the scenarios open and holds the check that stops a run at its first failed
 * step. Inputs::make writes them all into one folder through write, so the paths it returns name
 * files whose writing succeeded.
 */
#include "barecodec.h"
#include "context.h"
#include "corpus.h"

#include <cstdio>
#include <cstdlib>
#include <QDir>

namespace bench {

namespace {

QString write(const QString& folder, const char* name, const QByteArray& bytes) {
  const QString path = QDir(folder).filePath(QLatin1String(name));
  require(writeWholeFile(path, bytes), "writing an input file");
  return path;
}

} // namespace

// An ordinary function, not an assert: its condition is evaluated in every build, so callers can
// pass the work itself, such as a file write.
void require(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "quillmark_bench: failed: %s\n", what);
  std::exit(1);
}

Inputs Inputs::make(const QString& folder) {
  constexpr qint64 kMB = 1024 * 1024;
  Inputs inputs;
  inputs.folder = folder;
  inputs.kb1 = write(folder, "article-1k.txt", articleBytes(1024));
  inputs.mb1 = write(folder, "article-1m.txt", articleBytes(kMB));
  // Kept so that the UTF-8 file is converted from the same bytes and both hold one text.
  const QByteArray mb20 = articleBytes(20 * kMB);
  inputs.mb20 = write(folder, "article-20m.txt", mb20);
  inputs.mb20utf8 = write(folder, "article-20m-utf8.txt", decodeCp932(mb20).toUtf8());
  const QByteArray mb100 = articleBytes(100 * kMB);
  inputs.mb100 = write(folder, "article-100m.txt", mb100);
  inputs.mb100utf8 = write(folder, "article-100m-utf8.txt", decodeCp932(mb100).toUtf8());
  inputs.mb50 = write(folder, "article-50m.txt", articleBytes(50 * kMB));
  inputs.line5mb = write(folder, "line-5m.txt", singleLineBytes(5 * kMB));
  inputs.line50mb = write(folder, "line-50m.txt", singleLineBytes(50 * kMB));
  // Never fewer characters than half the bytes: 250,000 bytes are plenty.
  const QString line = decodeCp932(singleLineBytes(250000)).left(100000);
  require(line.size() == 100000, "making a line of 100,000 characters");
  inputs.line100k = write(folder, "line-100k.txt", encodeCp932(line));
  // Cut by characters before encoding, so the file can have more bytes than 1,000.
  inputs.line1k = write(folder, "line-1k.txt", encodeCp932(line.left(1000)));
  inputs.line5k = write(folder, "line-5k.txt", encodeCp932(line.left(5000)));
  inputs.line10k = write(folder, "line-10k.txt", encodeCp932(line.left(10000)));
  QByteArray ascii;
  while (ascii.size() < 10000)
    ascii += "The line of a table or a list written out on one line of text, ";
  // The 63-byte sentence repeated 159 times gives 10,017 bytes, cut here to 10,000, one byte a
  // character.
  inputs.line10kAscii = write(folder, "line-10k-ascii.txt", ascii.left(10000));
  return inputs;
}

} // namespace bench
