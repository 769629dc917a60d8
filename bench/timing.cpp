/*
 * Takes the median from a sorted copy; an even count averages the middle two.
 */
#include "timing.h"

#include <algorithm>

namespace bench {

double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
