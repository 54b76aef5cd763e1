/*
 * Wires the clock, console and state into one context and turns the ways a run can end into an
 * exit status.
 */
#include "run/program.h"

#include "console/error_stop.h"
#include "console/program_end.h"
#include "run/driver.h"

namespace dozovu {

Program::Program(Platform& platform, RunObserver* observer)
    : input_(platform),
      clock_(platform, input_),
      console_(platform, input_, clock_),
      ctx_{console_, clock_, state_} {
  observers_.add(observer);
}

int Program::run() {
  // TestRun::run never returns; the status always comes from the end.
  RunObserver* told = observers_.empty() ? nullptr : &observers_;
  return run([told](Context& ctx) { TestRun(ctx, told).run(); }).value_or(kExitOk);
}

std::optional<int> Program::run(const std::function<void(Context&)>& body) {
  try {
    try {
      body(ctx_);
    } catch (const RangeError& e) {
      // This sits in an inner handler so that the ProgramEnd raised by the error stop is caught by
      // the outer one and gives its status.
      console_.stopWithError(5, e.site);
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

}  // namespace dozovu
