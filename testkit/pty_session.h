#pragma once
// Runs a built program under a pseudo-terminal of a given size, like a person
// at a terminal would: what it writes is recorded with the time each chunk
// arrived and fed to a model of the terminal. The master side is open to the
// caller, so that timing loops can be as tight as they need.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/vt_screen.h"

namespace dozovu::testkit {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point at;
  std::string bytes;
};

class PtySession {
 public:
  // Starts `argv` with TERM=`term`, a UTF-8 locale and NO_COLOR unset, on a
  // terminal of rows x cols. `nonBlocking`: the terminal's file description
  // is left O_NONBLOCK, as an earlier program on it may have left it.
  explicit PtySession(const std::vector<std::string>& argv,
                      const std::string& term = "xterm-256color", int rows = 25, int cols = 80,
                      bool nonBlocking = false);
  PtySession(const std::string& program, const std::string& term, int rows = 25, int cols = 80)
      : PtySession(std::vector<std::string>{program}, term, rows, cols) {}
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  int fd() const { return master_; }
  // Taken just before fork(), the pty already open.
  Clock::time_point forkedAt() const { return forkedAt_; }
  VtScreen& screen() { return screen_; }
  // Whether the program has closed its side (EIO).
  bool gone() const { return gone_; }

  void send(std::string_view bytes);
  // Reads what is there; with waitMs > 0 waits up to that long for it.
  // Returns the bytes read (0: nothing came, or the program is gone).
  std::size_t readOnce(int waitMs);
  // Reads for `seconds`; returns the chunks read since the last take.
  std::vector<Chunk> collect(double seconds);
  // The chunks read since the last call (or collect), with their arrival times.
  std::vector<Chunk> takeChunks();
  // Reads until `quietMs` pass without output, at most `maxSeconds`.
  std::size_t readUntilQuiet(int quietMs, double maxSeconds = 5);
  // readUntilQuiet, then forgets what was read.
  void drain(double quietSeconds = 0.3);
  // Reads until `done` holds (checked after every chunk), at most `maxSeconds`.
  bool readUntil(const std::function<bool()>& done, double maxSeconds);
  // Reads until `needle` has been in the output since the last call, or the timeout.
  bool waitFor(const std::string& needle, double seconds);
  // Reads until the terminal model shows `utf8`, at most `maxSeconds`.
  bool waitForText(std::string_view utf8, double maxSeconds);
  // A terminal that stops reading: while stalled nothing is read (reads
  // return 0 and send() waits for room instead), so the program's output
  // fills the pty and its writes block.
  void stall(bool stalled) { stalled_ = stalled; }
  // Changes the terminal's size; the program gets SIGWINCH.
  void resize(int rows, int cols);
  // Waits up to `maxSeconds` for the program to end, without reading; its
  // wait status, or -1 if it still runs.
  int waitExit(double maxSeconds);
  // The program sleeps inside write(): its output is stalled.
  bool blockedInWrite() const;
  // SIGTERM, then SIGKILL if it lingers past two seconds; reaps it and
  // returns its wait status (-1 if it was reaped before).
  int finish();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool gone_ = false;
  bool stalled_ = false;
  Clock::time_point forkedAt_{};
  VtScreen screen_;
  std::vector<Chunk> chunks_;
  std::string seen_;
};

// Path of the built program: $DOZOVU_BIN, else build/dozovu.
std::string programPath();
// The program under test as an argv.
std::vector<std::string> programArgv();

// CPU time in nanoseconds from /proc/PID/schedstat.
long long cpuNanos(pid_t pid);
// Voluntary context switches from /proc/PID/status.
long long voluntarySwitches(pid_t pid);
// A field of /proc/PID/status in kB (VmRSS, VmHWM...); -1 if absent.
long long statusKb(pid_t pid, const std::string& field);
// VmHWM in kB.
inline long long peakRssKb(pid_t pid) {
  return statusKb(pid, "VmHWM");
}
// write() and kin made so far (syscw of /proc/PID/io); -1 if unreadable.
long long writeCalls(pid_t pid);
// A field of /proc/PID/smaps_rollup in kB (Pss, Rss...); -1 if unreadable.
long long rollupKb(pid_t pid, const std::string& field);

// Walking through the program the way a person would, Enter answering
// every item. The header "Otazka cislo: N" is followed by the frame's line,
// which tells item 1 from items 10 to 19.
std::string itemHeader(int item);
// Title (wait until drawn), start menu: ends on the instructions screen,
// quiet; false when a screen does not come.
bool toInstructions(PtySession& s);
// toInstructions, then Enter: ends in item 1's list.
bool toFirstItem(PtySession& s);
// Enters that take the run from item `from` to item `to` (items 21 to 30
// show two lists each).
int entersBetween(int from, int to);
// From the item shown now to item `to`; waits for its screen and for quiet.
bool answerUpTo(PtySession& s, int from, int to);

// Percentiles of a sample (sorted in place); q in [0, 1].
double percentile(std::vector<double>& v, double q);

}  // namespace dozovu::testkit
