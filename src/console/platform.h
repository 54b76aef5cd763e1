#pragma once
// What the core needs of the machine below it: a screen to show, a clock,
// the bell, and a source of raw input events. Three implementations: the
// terminal backend (ncursesw), the browser backend and the headless backend
// for tests. The rules of input (the key queue, the break, the pause, the
// holds) are not the backend's: the InputGate applies them, alike for all.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/screen.h"

namespace dozovu {

// Nanoseconds of one monotonic source.
using Nanos = std::int64_t;

// What held the program still: the pause key, a suspension to the shell, a
// screen too small to show the test, (in a browser) a hidden tab, or the
// process not running at all (stopped from outside), which the gate finds
// from a wait that came back far past its deadline.
enum class PauseCause { kPauseKey, kSuspend, kTooSmall, kHidden, kStopped };

// One pause as the gate saw it, with its start and end as now() values.
struct PauseReport {
  PauseCause cause;
  Nanos start;
  Nanos end;
};

// One thing that happened at the keyboard or to the screen, as a backend
// tells it: decoded, but not yet judged by the rules of input.
struct InputEvent {
  enum class Type {
    kKey,       // `key`
    kBreak,     // Ctrl+C, SIGINT
    kPauseKey,  // Ctrl+S, Pause
    kSuspend,   // Ctrl+Z, SIGTSTP: the backend is to stop like a job
    kUnusable,  // the person cannot see the screen, for `cause` (kTooSmall, kHidden)
    kUsable,    // the screen can be seen again, as far as `cause` goes; repaint it
    kLost,      // end of input, or the terminal hung up
  };
  Type type = Type::kKey;
  Key key{};
  PauseCause cause = PauseCause::kTooSmall;

  static InputEvent of(Key k) { return InputEvent{Type::kKey, k, PauseCause::kTooSmall}; }
  static InputEvent of(Type t, PauseCause c = PauseCause::kTooSmall) {
    return InputEvent{t, Key(), c};
  }
  bool operator==(const InputEvent&) const = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The screen model to show; the backend keeps the pointer.
  virtual void attach(const Screen* screen) = 0;

  virtual Nanos now() = 0;

  // Appends the events that have arrived; never waits.
  virtual void takeEvents(std::vector<InputEvent>& out) = 0;
  // True when events are known to have arrived, found out without a look
  // that costs (a system call); false says nothing.
  virtual bool eventsKnownWaiting() { return false; }
  // Blocks until input may have arrived or `deadline` (a now() value) has
  // passed, or without a deadline until input; then as takeEvents. It may
  // return early and with nothing: callers loop.
  virtual void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) = 0;

  // Shows the attached screen as it stands (or, while it cannot be seen,
  // what the backend shows instead).
  virtual void present() = 0;
  // Stops like any job on Ctrl+Z and returns once back in the foreground,
  // the screen shown again. A backend that cannot be suspended returns.
  virtual void suspendNow() = 0;
  // The terminal is gone: give it back as far as that goes. The gate then
  // ends the program.
  virtual void giveUp() = 0;

  // Sounds one tone (the terminal bell).
  virtual void bell() = 0;

  // True where the colour title screen should be skipped (no colours).
  virtual bool monochrome() const = 0;

  // Shows the screen a last time before the program ends: the screen as it
  // stands even where the test would hold (the error stop's line, say).
  virtual void showLast() = 0;

  // A line the person must still be able to read once the program is gone
  // (the error stop's), written out after the terminal is given back.
  virtual void reportAtEnd(std::string_view line) = 0;
};

}  // namespace dozovu
