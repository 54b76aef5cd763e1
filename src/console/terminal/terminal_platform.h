#pragma once
// The terminal backend: the screen model shown through ncursesw on the
// terminal of stdin and stdout, keys read from the tty directly and decoded
// by KeyDecoder. Put together from the tty (modes, signals), the input and
// the curses view beside it; this header stays free of curses.
#include <memory>
#include <string>

#include "console/platform.h"

namespace dozovu {

// The terminal backend's clock: CLOCK_MONOTONIC, in nanoseconds.
Nanos monotonicNow();

class TerminalPlatform : public Platform {
 public:
  // Takes over the terminal: raw input (Ctrl+C, Ctrl+S and Ctrl+Z arrive as
  // bytes), no echo, the alternate screen, signal handlers that give the
  // terminal back. Null when there is no usable terminal; `error` is then
  // one line for stderr.
  static std::unique_ptr<TerminalPlatform> open(std::string& error);

  // Gives the terminal back as it was found (modes, cursor, normal screen);
  // calling it again does nothing. The destructor calls it too.
  virtual void restore() = 0;
};

}  // namespace dozovu
