#pragma once
// The end of every test: score, percentage, the rating band, the wait for the
// space bar, the farewell screen and the orderly end.
#include "items/run_observer.h"
#include "widgets/context.h"

namespace dozovu {

class Evaluation {
 public:
  explicit Evaluation(Context& ctx, RunObserver* observer = nullptr)
      : ctx_(ctx), observer_(observer) {}

  [[noreturn]] void run();
  [[noreturn]] void showFarewell();

 private:
  Context& ctx_;
  RunObserver* observer_;
};

}  // namespace dozovu
