#pragma once
// TerminalPlatform: the terminal backend: the screen model shown through
// ncursesw on the terminal of stdin and stdout, keys read from the tty directly
// and decoded by KeyDecoder. Put together from the tty (modes, signals), the
// input and the curses view beside it; this header stays free of curses.
//
// Start-up comes in two steps, so that whatever must happen between them
// (the record's start line) happens only once the terminal is known to be
// usable, and before anything on it has changed: check(), then take().
#include <memory>
#include <optional>
#include <string>

#include "console/platform.h"
#include "console/signal_safe.h"

namespace dozovu {

// The terminal backend's clock: CLOCK_MONOTONIC, in nanoseconds.
Nanos monotonicNow();

// What the checks found: the terminal to take.
struct CheckedTerminal {
  std::string term;  // TERM
};

// How the terminal is to be run.
struct TerminalSettings {
  // Ctrl+C and Ctrl+Z typed at the keyboard do nothing (the pause key still
  // pauses; SIGINT and SIGTSTP sent from outside still act).
  bool proctored = false;
  // A word shown where the test writes nothing (the bottom right corner),
  // so that a rehearsal is known for one; none when empty.
  std::string mark;
  // Called by the handler of a fatal signal once the terminal is back,
  // before the process dies of it (the run's record writes its last line).
  FatalSignalHook atFatalSignal = nullptr;
};

class TerminalPlatform : public Platform {
 public:
  // The checks, with nothing on the terminal changed: a terminal on stdin
  // and stdout, TERM, a terminfo entry that can address the cursor and is
  // not damaged, and room to start (memory, file descriptors). Empty when
  // one fails; `error` is then one line for stderr.
  static std::optional<CheckedTerminal> check(std::string& error);

  // Takes over the terminal the checks passed: raw input (Ctrl+C, Ctrl+S
  // and Ctrl+Z arrive as bytes), no echo, signal handlers that give the
  // terminal back (armed before the first change to its modes). Null when
  // it cannot be taken after all; `error` is then one line for stderr and
  // the terminal is as it was.
  static std::unique_ptr<TerminalPlatform> take(const CheckedTerminal& checked,
                                                const TerminalSettings& settings,
                                                std::string& error);

  // Gives the terminal back as it was found (modes, cursor, normal screen);
  // calling it again does nothing. The destructor calls it too.
  virtual void restore() = 0;
};

}  // namespace dozovu
