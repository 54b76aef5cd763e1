#pragma once
// Tty: the tty side of the terminal backend: its modes, the flags of its
// file description, the signal handlers armed over it (tty_signals.h) and
// stopping like a job on Ctrl+Z. No curses here.
#include <termios.h>

#include <string>
#include <vector>

#include "console/signal_safe.h"
#include "console/terminal/tty_signals.h"

namespace dozovu {

class Tty {
 public:
  // `atFatal` is called by a fatal signal's handler once the terminal is
  // back (the run's record writes its last line there).
  Tty(int inFd, int outFd, FatalSignalHook atFatal = nullptr)
      : in_(inFd), out_(outFd), atFatal_(atFatal) {}
  ~Tty() { release(); }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // Saves the modes and the description's flags, opens the descriptions the
  // handlers use, arms the restore of the saved modes (for a fatal signal
  // and for exit()), and only then makes the terminal blocking and installs
  // the handlers: whatever fails from here on, the modes come back. False,
  // with `error` one line for stderr and nothing changed, when one of the
  // first steps fails.
  bool take(std::string& error);
  // Raw input: Ctrl+S, Ctrl+Q, Ctrl+C and Ctrl+Z arrive as bytes, 8 bits
  // wide, CR as CR, no echo.
  bool enterRawMode(std::string& error);

  // The text a fatal signal writes as the saved modes come back (none until
  // this is first called). Taken into the buffer the handlers do not read,
  // then made the current one.
  void prepareRestore(const std::vector<std::string>& sequences);

  // Another program on the terminal may have made it non-blocking, which
  // turns every stalled write of curses into a busy loop: clear it again.
  void keepBlocking();

  int wakeFd() const { return wakeRead_; }
  // Cheap when nothing happened: a flag is checked before the pipe is read.
  SignalNews takeSignals();
  // Whether a signal has come in since the last takeSignals(); no system call.
  bool signalled() const;

  // The saved modes back, without waiting for output to drain (a terminal
  // that stopped reading would hold us forever).
  void restoreModes();
  // Stops the process like any job on Ctrl+Z (modes given back first);
  // returns once it is continued in the foreground, with the raw modes set
  // again.
  void stopLikeAJob();
  // Whether the process group is the terminal's foreground one (or the
  // terminal cannot say): only then may the program write to it.
  bool inForeground() const;
  // Continued while in the background: stops the process group again until
  // it is continued in the foreground, then sets the raw modes again.
  void stopUntilForeground();

  // Handlers removed, modes and flags as found, descriptions closed.
  // Calling it again does nothing.
  void release();

 private:
  void restoreFlags();

  int in_;
  int out_;
  FatalSignalHook atFatal_;
  bool taken_ = false;
  termios saved_{};
  termios raw_{};
  bool rawSet_ = false;
  int savedInFlags_ = -1;
  int savedOutFlags_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int restoreFd_ = -1;
};

}  // namespace dozovu
