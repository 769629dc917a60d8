#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <vector>

namespace bench {

using Nanos = qint64;

template <typename F> Nanos timed(F&& f) {
  QElapsedTimer timer;
  timer.start();
  f();
  return timer.nsecsElapsed();
}

double median(std::vector<double> values);

// Samples of both sides of a comparison.
struct Samples {
  std::vector<double> ours;
  std::vector<double> base;
};

// Runs `ours` and `base` `reps` times each, alternating which goes first so
// that a slow spell of the machine hits both sides alike. Each returns its
// own measurement, so that it can leave its setup untimed.
template <typename Ours, typename Base> Samples interleave(int reps, Ours&& ours, Base&& base) {
  Samples samples;
  for (int i = 0; i < reps; ++i) {
    if (i % 2 == 0) {
      samples.ours.push_back(double(ours()));
      samples.base.push_back(double(base()));
    } else {
      samples.base.push_back(double(base()));
      samples.ours.push_back(double(ours()));
    }
  }
  return samples;
}

} // namespace bench
