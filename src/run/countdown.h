#pragma once
// Countdown: the handler of the one-second tick: shows the time left on row 1
// and counts a second down. When the time is spent it stops the tick and
// unwinds (TimeUp) out of whatever the main flow was doing, up to TestRun,
// which shows the time-out screen and runs the evaluation.
#include "run/run_listener.h"
#include "widgets/context.h"

namespace dozovu {

// Thrown by the tick handler when the time is spent.
struct TimeUp {};

class Countdown {
 public:
  explicit Countdown(Context& ctx, RunListener* listener = nullptr)
      : ctx_(ctx), listener_(listener) {}

  void onTick();
  // Stops the tick and throws TimeUp.
  [[noreturn]] void timeUp();
  // The time-out screen's remaining steps once the flow has been left: the
  // notice, three beeps, five seconds, a clear screen.
  void showTimeOut();

 private:
  Context& ctx_;
  RunListener* listener_;
};

}  // namespace dozovu
