#pragma once
// The time arithmetic of a run's record: the pauses seen so far, how much
// of a stretch they cover, and seconds to the millisecond.
#include <cstddef>
#include <utility>
#include <vector>

#include "console/platform.h"

namespace dozovu::record {

// Seconds to the millisecond.
double secondsOf(Nanos nanos);

class PauseSpans {
 public:
  void add(const PauseReport& pause) { pauses_.push_back(pause); }
  std::size_t count() const { return pauses_.size(); }
  // How much of [from, to] the pauses cover; pauses that overlap (the pause
  // key while the window is too small) are counted once.
  Nanos within(Nanos from, Nanos to) const;

 private:
  std::vector<PauseReport> pauses_;
};

}  // namespace dozovu::record
