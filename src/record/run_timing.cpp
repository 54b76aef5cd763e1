/*
 * Rounds nanoseconds to seconds in whole milliseconds, and sums how much of a stretch the pauses
 * cover by clipping, sorting and sweeping them.
 */
#include "record/run_timing.h"

#include <algorithm>
#include <cmath>

namespace dozovu::record {

double secondsOf(Nanos nanos) {
  return std::round(static_cast<double>(nanos) / 1e6) / 1000.0;
}

Nanos PauseSpans::within(Nanos from, Nanos to) const {
  std::vector<std::pair<Nanos, Nanos>> spans;
  for (const PauseReport& p : pauses_) {
    Nanos a = std::max(p.start, from);
    Nanos b = std::min(p.end, to);
    if (a < b) spans.emplace_back(a, b);
  }
  std::sort(spans.begin(), spans.end());
  Nanos total = 0;
  Nanos reached = from;
  for (auto [a, b] : spans) {
    // Spans 2-6 and 4-9 add 4, then 3 from 6 on.
    a = std::max(a, reached);
    if (a < b) {
      total += b - a;
      reached = b;
    }
  }
  return total;
}

}  // namespace dozovu::record
