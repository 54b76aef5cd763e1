#pragma once
// One run of the program over a platform: the clock, the console, the shared
// state and the context wired together, and the program's end turned into an
// exit status. Every front end (main, the browser page, the test kit, the
// fuzz targets, the tools and the benchmarks) runs through it.
#include <functional>
#include <optional>

#include "console/clock_service.h"
#include "console/input_gate.h"
#include "console/platform.h"
#include "console/text_console.h"
#include "items/run_observer.h"
#include "widgets/context.h"
#include "widgets/run_state.h"

namespace dozovu {

class Program {
 public:
  // `observer`, when given, is told of the run's course (see RunObserver).
  explicit Program(Platform& platform, RunObserver* observer = nullptr);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The whole program from its entry; returns its exit status. An argument
  // out of range anywhere ends in the error stop, whose status comes back
  // here too.
  int run();
  // Runs `body` (a widget or a screen alone) with the same two ends: the
  // exit status if the program ended in it, nothing if `body` returned.
  std::optional<int> run(const std::function<void(Context&)>& body);

  // One more to be told of the run's course.
  void addObserver(RunObserver* observer) { observers_.add(observer); }
  InputGate& input() { return input_; }
  ClockService& clock() { return clock_; }
  TextConsole& console() { return console_; }
  const TextConsole& console() const { return console_; }
  TestState& state() { return state_; }
  Context& context() { return ctx_; }

 private:
  RunObservers observers_;
  InputGate input_;
  ClockService clock_;
  TextConsole console_;
  TestState state_;
  Context ctx_;
};

}  // namespace dozovu
