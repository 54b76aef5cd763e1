/*
 * Wires one run together and turns its end into a status. The public run() plays the whole test
 * through the overload that takes a body, then tells the listeners how it ended.
 */
#include "run/program.h"

#include <exception>

#include "console/error_stop.h"
#include "console/program_end.h"
#include "run/driver.h"

namespace dozovu {

Program::Program(Platform& platform, ProgramSettings settings)
    : input_(platform),
      clock_(platform, input_, settings.clockSpeed),
      console_(platform, input_, clock_),
      ctx_{console_, clock_, state_, &listeners_} {
  input_.addListener(&listeners_);
}

int Program::run() {
  int status = kExitOk;
  try {
    // TestRun::run never returns; the status always comes from the end.
    status = run([this](Context& ctx) { TestRun(ctx, &listeners_).run(); }).value_or(kExitOk);
  } catch (const std::exception&) {
    listeners_.programFailed(state_.score);
    throw;
  }
  listeners_.programEnded(status, state_.score);
  return status;
}

std::optional<int> Program::run(const std::function<void(Context&)>& body) {
  try {
    // Two nested tries are needed: the error stop ends by throwing ProgramEnd from inside the
    // inner handler, which a catch beside that handler would miss.
    try {
      body(ctx_);
    } catch (const RangeError& e) {
      console_.stopWithError(5, e.site);
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

}  // namespace dozovu
