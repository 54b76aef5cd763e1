#pragma once
// Runs the built program under a pseudo-terminal of a given size, like a
// person at a terminal would, and records what it writes with the time each
// chunk arrived. For the benchmarks only.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point at;
  std::string bytes;
};

class PtySession {
 public:
  // Starts `program` with TERM=`term` (and NO_COLOR unset) at rows x cols.
  PtySession(const std::string& program, const std::string& term, int rows = 25, int cols = 80);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  void send(const std::string& bytes);
  // Reads what arrives for `seconds`; returns the chunks in order.
  std::vector<Chunk> collect(double seconds);
  // Reads until `needle` has been seen in the output since the last call, or the timeout.
  bool waitFor(const std::string& needle, double seconds);
  // Reads until no output for `quietSeconds`.
  void drain(double quietSeconds = 0.3);
  // Ends the program (SIGTERM) and waits for it.
  int finish();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string seen_;
};

// From the title through the start menu to the instructions screen, waiting
// at each until it is shown; false when one does not come.
bool toInstructions(PtySession& s);

// CPU time in nanoseconds from /proc/PID/schedstat.
long long cpuNanos(pid_t pid);
// Voluntary context switches from /proc/PID/status.
long long voluntarySwitches(pid_t pid);
// VmHWM in kB from /proc/PID/status.
long long peakRssKb(pid_t pid);

// Path of the built program: $DOZOVU_BIN, else build/dozovu beside the bench.
std::string programPath();

}  // namespace bench
