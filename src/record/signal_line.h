#pragma once
// The last line of a run's record when a fatal signal ends the program: the
// record file keeps it prepared; the terminal backend's fatal-signal
// handler writes it, through the hook main hands the backend, with write()
// and fsync() only, both safe there.
#include <signal.h>

#include <cstddef>
#include <string_view>

namespace dozovu::record::signal_line {

// The space kept for the line.
inline constexpr std::size_t kMaxLine = 2048;

// Makes `line` (ending in a newline; several lines may be one text) the one
// to append to `fd` should a fatal signal come. A line longer than the
// space kept for it clears instead.
void prepare(int fd, std::string_view line);
// Nothing to write on a signal any more.
void clear();
// For signal handlers (a FatalSignalHook): writes the prepared line once,
// if there is one.
void writeFromHandler() noexcept;

// While one lives, signals that come from outside wait (faults of the
// program itself do not), so that a line appended and the line prepared
// after it are one step for the handlers: a signal in between would write
// the line prepared before, which no longer fits the file.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  sigset_t before_;
};

}  // namespace dozovu::record::signal_line
