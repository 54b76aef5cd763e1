#pragma once
// The terminal backend's signal handlers and what they share with the
// program: the news of SIGINT, SIGWINCH, SIGCONT and SIGTSTP through a
// self-pipe, and for every signal that ends the process (and for exit()
// from within a library) the saved tty modes and a prepared escape text
// given back before it dies, then the hook it was handed. No curses here.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/signal_safe.h"

namespace dozovu {

// What the signals asked for since the last look, each once.
struct SignalNews {
  bool interrupted = false;    // SIGINT
  bool resized = false;        // SIGWINCH
  bool continued = false;      // SIGCONT we did not ask for
  bool stopRequested = false;  // SIGTSTP
};

// Escape sequences to write when the program dies of a signal, kept whole in
// fixed storage: a sequence that does not fit is left out, never cut.
class RestoreText {
 public:
  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::size_t kMaxSequences = 16;

  void clear() { count_ = 0; }
  // False, and nothing kept, when the sequence does not fit whole.
  bool add(std::string_view sequence);
  std::size_t count() const { return count_; }
  std::string_view sequence(std::size_t i) const;

  // One write() per sequence, stopping at the first that does not go out
  // whole; returns how many went out. Async-signal-safe.
  std::size_t writeTo(int fd) const;

 private:
  char bytes_[kCapacity]{};
  std::uint16_t ends_[kMaxSequences]{};
  std::size_t count_ = 0;
};

// What the handlers work on while they are armed.
struct HandlerTargets {
  int inFd = -1;
  int outFd = -1;
  int outFlags = -1;   // the output description's flags as found
  int wakeFd = -1;     // the self-pipe's write end
  int restoreFd = -1;  // the terminal once more, non-blocking, for the handlers' writes
  termios saved{};     // the modes to give back
  FatalSignalHook atFatal = nullptr;
};

namespace tty_signals {

// Arms the restore (for a fatal signal and for exit()) and only then
// installs the handlers, on an alternate stack so that a stack overflow
// still restores. No restore text until prepareRestore().
void arm(const HandlerTargets& targets);
// A fatal signal no longer restores (the program gives the terminal back
// itself now).
void stopRestoring();
// The handlers as they were found; the descriptions no longer used.
// Calling it again does nothing.
void disarm();

// The text a fatal signal writes as the saved modes come back, taken into
// the buffer the handlers do not read, then made the current one.
void prepareRestore(const std::vector<std::string>& sequences);

// Whether a signal has come in since the last take(); no system call.
bool signalled();
// The news since the last look; drains the self-pipe's read end `wakeRead`.
SignalNews take(int wakeRead);
// Back in the foreground by our own doing: the SIGCONT was ours.
void forgetContinue();

}  // namespace tty_signals

// The signals whose default action ends the process, each of which the
// handlers restore the terminal for (SIGPIPE and SIGXFSZ aside: they are
// ignored, and the write they come with fails instead).
std::vector<int> fatalSignals();

// For the program's last moments (no memory left, exit() from within a
// library): the saved modes, the prepared text and the description's flags
// back, as a fatal signal gives them, if a Tty has the terminal. Safe in a
// signal handler; does nothing once done.
void restoreTerminalNow() noexcept;

}  // namespace dozovu
