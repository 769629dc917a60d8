#pragma once

#include "timing.h"

#include <QString>
#include <vector>

namespace bench {

// One line of the table: a scenario with both sides' medians.
struct Row {
  enum class Unit { Time, Memory };
  QString scenario;
  QString baseline; // what the baseline side did
  Unit unit = Unit::Time;
  double ours = 0; // nanoseconds or bytes
  double base = 0;
  double goal = 0; // largest ratio that meets the goal; 0 for none
  int reps = 0;
  double ratio() const { return base > 0 ? ours / base : 0; }
};

class Report {
public:
  void add(const QString& scenario, const QString& baseline, const Samples& samples, double goal);
  void addMemory(const QString& scenario, const QString& baseline, const Samples& samples,
                 double goal);
  // Prints the row at once, as a progress line, to stderr.
  void echo(const Row& row) const;
  // The whole table, to stdout.
  void print() const;

private:
  std::vector<Row> m_rows;
};

} // namespace bench
