#pragma once
// Context: what every widget and screen works with: the console, the clock,
// the shared test state of one run and where the widgets report.
#include "console/clock_service.h"
#include "console/text_console.h"
#include "widgets/run_state.h"
#include "widgets/widget_observer.h"

namespace dozovu {

struct Context {
  TextConsole& console;
  ClockService& clock;
  TestState& state;
  WidgetObserver* widgets = nullptr;  // the run's listeners (Program sets it), or none

  // One positioned line write: cursor, text, line end; then a safe point.
  // A position out of range is reported at the caller's line.
  void writeLineAt(int row, int column, std::string_view text, CallSite where = CallSite::here()) {
    console.placeCursor(row, column, where);
    console.writeText(text);
    console.endLine();
    clock.safePoint();
  }
};

}  // namespace dozovu
