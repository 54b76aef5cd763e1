#pragma once
// The handler of the one-second tick: shows the time left on row 1, counts a
// second down, and when the time is spent shows the time-out screen and runs
// the evaluation, abandoning whatever the main flow was doing.
#include "widgets/context.h"

namespace dozovu {

class Countdown {
 public:
  explicit Countdown(Context& ctx) : ctx_(ctx) {}

  void onTick();
  [[noreturn]] void timeUp();

 private:
  Context& ctx_;
};

}  // namespace dozovu
