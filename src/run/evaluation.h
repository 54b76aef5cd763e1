#pragma once
// Evaluation: the end of every test: score, percentage, the rating band, the
// wait for the space bar, the farewell screen and the orderly end.
#include "run/run_listener.h"
#include "widgets/context.h"

namespace dozovu {

class Evaluation {
 public:
  explicit Evaluation(Context& ctx, RunListener* listener = nullptr)
      : ctx_(ctx), listener_(listener) {}

  [[noreturn]] void run();
  [[noreturn]] void showFarewell();

 private:
  Context& ctx_;
  RunListener* listener_;
};

}  // namespace dozovu
