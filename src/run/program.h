#pragma once
// Program: one run of the program over a platform, with the clock, the
// console, the shared state and the context wired together, the run's
// listeners registered with everything that reports to them, and the
// program's end turned into an exit status. Every front end (main, the
// browser page, the test kit, the fuzz targets, the tools and the
// benchmarks) runs through it.
#include <functional>
#include <optional>

#include "console/clock_service.h"
#include "console/input_gate.h"
#include "console/platform.h"
#include "console/text_console.h"
#include "run/run_listener.h"
#include "widgets/context.h"
#include "widgets/run_state.h"

namespace dozovu {

// How a program runs beside its platform.
struct ProgramSettings {
  // The clock (ticks, waits, tones) this many times as fast as the PC's: 1
  // for the test, 60 for a rehearsal of it.
  int clockSpeed = 1;
};

class Program {
 public:
  explicit Program(Platform& platform, ProgramSettings settings = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // `listener` hears the run from now on: its screens, items and answers,
  // the widgets, the input's course and the program's end. Heard in the
  // order registered.
  void listen(RunListener* listener) { listeners_.add(listener); }

  // The whole program from its entry; returns its exit status. An argument
  // out of range anywhere ends in the error stop, whose status comes back
  // here too. The listeners hear the end (programEnded), or programFailed
  // for an exception that goes on out.
  int run();
  // Runs `body` (a widget or a screen alone) with the same two ends: the
  // exit status if the program ended in it, nothing if `body` returned.
  std::optional<int> run(const std::function<void(Context&)>& body);

  InputGate& input() { return input_; }
  ClockService& clock() { return clock_; }
  TextConsole& console() { return console_; }
  const TextConsole& console() const { return console_; }
  TestState& state() { return state_; }
  Context& context() { return ctx_; }

 private:
  RunListeners listeners_;
  InputGate input_;
  ClockService clock_;
  TextConsole console_;
  TestState state_;
  Context ctx_;
};

}  // namespace dozovu
