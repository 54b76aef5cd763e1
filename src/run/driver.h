#pragma once
// TestRun: the program from its entry to its end: title screen, start menu (or
// the quit path), instructions, the armed countdown, the item sequence and the
// evaluation. run() never returns: the program ends by ProgramEnd, and an
// argument out of range by RangeError, which Program turns into the error stop.
#include <functional>
#include <string_view>

#include "run/countdown.h"
#include "run/run_listener.h"
#include "widgets/context.h"

namespace dozovu {

class TestRun {
 public:
  explicit TestRun(Context& ctx, RunListener* listener = nullptr)
      : ctx_(ctx), listener_(listener) {}

  static constexpr std::string_view kTitleText = "  DO - ZOVU";

  [[noreturn]] void run();
  void showTitle(std::string_view titleText, std::string_view creditText);
  int runStartMenu();
  [[noreturn]] void quitFromMenu();
  void showInstructions();
  // The test with the countdown armed: `items`, then the evaluation. A
  // time-out inside `items` leaves it for good, for the time-out screen.
  [[noreturn]] void runTimed(Countdown& countdown, const std::function<void()>& items);

 private:
  Context& ctx_;
  RunListener* listener_;
};

}  // namespace dozovu
