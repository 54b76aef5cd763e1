#pragma once
// The tty side of the terminal backend: its modes, the flags of its file
// description, the signal handlers and the restore they do when the program
// dies of a signal (or a library calls exit()), and stopping like a job on
// Ctrl+Z. No curses here.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

class Tty {
 public:
  Tty(int inFd, int outFd) : in_(inFd), out_(outFd) {}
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
  void installSignals();
  void uninstallSignals();
  void restoreFlags();

  int in_;
  int out_;
  bool taken_ = false;
  termios saved_{};
  termios raw_{};
  bool rawSet_ = false;
  int savedInFlags_ = -1;
  int savedOutFlags_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int restoreFd_ = -1;
  bool signalsInstalled_ = false;
};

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
