/*
 * Turns both sides' samples into table rows and shows each row twice, at once on stderr when it is
 * added and again in the full table on stdout. Only the medians and the run count are kept, so a
 * row's figures are fixed once it is added. Both outputs build their text with the same line
 * function, whose column widths have to match those of the header. Print comes after the last add,
 * because it shows just the rows stored so far.
 */
#include "report.h"

#include <cstdio>
#include <QSysInfo>
#include <QThread>

namespace bench {

namespace {

// Times arrive in nanoseconds, so 2,500,000 becomes "2.50 ms" and 40,000 becomes "40.0 us". Memory
// arrives in bytes and stays in MB at any size.
QString formatValue(const Row& row, double value) {
  if (row.unit == Row::Unit::Memory)
    return QStringLiteral("%1 MB").arg(value / (1024.0 * 1024.0), 0, 'f', 1);
  if (value >= 1e9)
    return QStringLiteral("%1 s").arg(value / 1e9, 0, 'f', 3);
  if (value >= 1e6)
    return QStringLiteral("%1 ms").arg(value / 1e6, 0, 'f', 2);
  return QStringLiteral("%1 us").arg(value / 1e3, 0, 'f', 1);
}

QString verdict(const Row& row) {
  // A row without a goal is there for information and can't miss.
  if (row.goal <= 0)
    return QStringLiteral("-");
  // A ratio equal to the goal still passes. The spaces after "ok" make it as wide as "MISS", so
  // the goals line up.
  return QStringLiteral("%1 %2")
      .arg(row.ratio() <= row.goal ? QStringLiteral("ok  ") : QStringLiteral("MISS"))
      .arg(row.goal, 0, 'f', 2);
}

// Pads by characters, not bytes, so that the columns stay straight.
QString pad(const QString& text, int width, bool right = false) {
  // Text longer than the width is kept whole and pushes the later columns right.
  return right ? text.rightJustified(width) : text.leftJustified(width);
}

QString line(const Row& row) {
  return pad(row.scenario, 52) + pad(formatValue(row, row.ours), 12, true) +
         pad(formatValue(row, row.base), 12, true) +
         pad(QString::number(row.ratio(), 'f', 2), 7, true) + QStringLiteral("  ") +
         pad(verdict(row), 10) + pad(QString::number(row.reps), 5, true) + QStringLiteral("  ") +
         row.baseline;
}

QString header() {
  return pad(QStringLiteral("scenario"), 52) + pad(QStringLiteral("Quillmark"), 12, true) +
         pad(QStringLiteral("baseline"), 12, true) + pad(QStringLiteral("ratio"), 7, true) +
         QStringLiteral("  ") + pad(QStringLiteral("goal"), 10) +
         pad(QStringLiteral("runs"), 5, true) + QStringLiteral("  baseline side");
}

Row makeRow(const QString& scenario, const QString& baseline, const Samples& samples, double goal,
            Row::Unit unit) {
  Row row;
  row.scenario = scenario;
  row.baseline = baseline;
  row.unit = unit;
  row.ours = median(samples.ours);
  row.base = median(samples.base);
  row.goal = goal;
  // Counts one side only; the other is expected to hold as many samples, as interleave gives.
  row.reps = int(samples.ours.size());
  return row;
}

} // namespace

void Report::add(const QString& scenario, const QString& baseline, const Samples& samples,
                 double goal) {
  m_rows.push_back(makeRow(scenario, baseline, samples, goal, Row::Unit::Time));
  echo(m_rows.back());
}

void Report::addMemory(const QString& scenario, const QString& baseline, const Samples& samples,
                       double goal) {
  m_rows.push_back(makeRow(scenario, baseline, samples, goal, Row::Unit::Memory));
  echo(m_rows.back());
}

void Report::echo(const Row& row) const {
  std::fprintf(stderr, "  %s\n", qPrintable(line(row)));
}

void Report::print() const {
  std::printf("Quillmark benchmark: medians of interleaved runs in one process, Release build\n");
  std::printf("machine: %d cores, %s, Qt %s, platform offscreen\n", QThread::idealThreadCount(),
              qPrintable(QSysInfo::prettyProductName()), qVersion());
  std::printf("ratio = Quillmark / baseline; goal = largest ratio that meets it\n\n");
  std::printf("%s\n", qPrintable(header()));
  for (const Row& row : m_rows)
    std::printf("%s\n", qPrintable(line(row)));
  int missed = 0;
  // Has to stay the same test as in verdict, so that the total equals the number of rows marked
  // MISS.
  for (const Row& row : m_rows)
    missed += row.goal > 0 && row.ratio() > row.goal;
  std::printf("\n%d of the goals missed\n", missed);
  std::fflush(stdout);
}

} // namespace bench
