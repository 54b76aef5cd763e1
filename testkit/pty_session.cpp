/*
 * Runs a program on a pseudo-terminal of its own and drives it as a user would. send writes the
 * keys; readOnce takes the output and files it three ways: as timed chunks, as raw text for
 * waitFor, and on an emulated screen for waitForText. The waits for output are loops over
 * readOnce, so output is recorded while they wait. The free functions read a process's figures
 * from /proc and walk the test's screens to a chosen item.
 */
#include "testkit/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dozovu::testkit {
namespace {

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

Clock::time_point after(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Finds the line that starts with the name and a colon and returns the number after it; atoll
// skips the blanks between. The result is -1 if there is no such line, as when the file could not
// be read and the text is empty.
long long fieldOf(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  }
  return -1;
}

std::string procFile(pid_t pid, const char* name) {
  return slurp("/proc/" + std::to_string(pid) + "/" + name);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& term, int rows,
                       int cols, bool nonBlocking)
    : screen_(rows, cols) {
  // Everything the child needs is made before fork, so that the time from
  // fork to the first output is the program's own.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v(*e);
    // The inherited values are dropped so that the ones added below are the only ones the program
    // sees.
    if (v.rfind("TERM=", 0) == 0 || v.rfind("NO_COLOR=", 0) == 0 || v.rfind("LANG=", 0) == 0 ||
        v.rfind("LC_", 0) == 0) {
      continue;
    }
    env.emplace_back(v);
  }
  env.push_back("TERM=" + term);
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  // These pointers lead into the strings of env, so env must not change from here until execve;
  // the list has to end in a null pointer.
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  argp.reserve(args.size() + 1);
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0)
    throw std::runtime_error("openpty failed");
  // Keeps the master out of programs started by other sessions; a copy held there would keep this
  // terminal alive after it is closed here.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  forkedAt_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    // Makes the slave the controlling terminal and standard input, output and error. Status 126
    // means this step failed, 127 that execve did.
    if (login_tty(slave) != 0) _exit(126);
    // The three standard descriptors share one open file description, so the flag set on input
    // holds for output as well.
    if (nonBlocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // While the parent held a slave descriptor, reading the master would not report the end once the
  // program is gone.
  close(slave);
  // send and readOnce rely on EAGAIN to tell a full or empty terminal from a lost one.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // Must come before the master is closed, because finish goes on reading from it.
  finish();
  if (master_ >= 0) close(master_);
}

void PtySession::send(std::string_view bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // A stalled session reads nothing, so this only waits up to 1 ms for room.
      if (stalled_) {
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, 1);
      } else {
        readOnce(1);  // it may be blocked writing to us
      }
    } else {
      return;
    }
  }
}

// Returns the number of bytes read, or 0 if nothing came within waitMs, the session is stalled or
// the program has gone; only gone_ tells the last case apart. It reads before it polls, so output
// already waiting is taken without delay.
std::size_t PtySession::readOnce(int waitMs) {
  if (gone_) return 0;
  if (stalled_) {
    if (waitMs > 0)
      usleep(static_cast<useconds_t>(waitMs) * 1000);  // a terminal that reads nothing
    return 0;
  }
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n < 0 && errno == EAGAIN && waitMs > 0) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return 0;
    n = read(master_, buf, sizeof buf);
  }
  if (n < 0 && errno == EAGAIN) return 0;
  if (n <= 0) {
    gone_ = true;  // EIO: the program has closed its side
    return 0;
  }
  auto bytes = std::string_view(buf, static_cast<std::size_t>(n));
  chunks_.push_back(Chunk{Clock::now(), std::string(bytes)});
  seen_.append(bytes);
  screen_.feed(bytes);
  return bytes.size();
}

std::vector<Chunk> PtySession::collect(double seconds) {
  const auto end = after(seconds);
  while (!gone_) {
    const auto now = Clock::now();
    if (now >= end) break;
    // The added millisecond makes up for truncation: with 0.4 ms left the cast gives 0, and a wait
    // of 0 would make the loop spin until the end.
    readOnce(
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) +
        1);
  }
  return takeChunks();
}

std::vector<Chunk> PtySession::takeChunks() {
  std::vector<Chunk> out;
  out.swap(chunks_);
  return out;
}

// Each read restarts the quiet period, so steady output keeps this going until maxSeconds.
std::size_t PtySession::readUntilQuiet(int quietMs, double maxSeconds) {
  auto start = Clock::now();
  std::size_t total = 0;
  while (secondsSince(start) < maxSeconds && !gone_) {
    std::size_t n = readOnce(quietMs);
    if (n == 0) break;
    total += n;
  }
  return total;
}

// Forgets the chunks and the raw text but leaves the emulated screen as it is, so waitForText
// still finds what was drawn before.
void PtySession::drain(double quietSeconds) {
  readUntilQuiet(static_cast<int>(quietSeconds * 1000));
  chunks_.clear();
  seen_.clear();
}

// The condition is tested before the limit, so one that already holds succeeds even with
// maxSeconds 0.
bool PtySession::readUntil(const std::function<bool()>& done, double maxSeconds) {
  auto start = Clock::now();
  while (!done()) {
    if (gone_ || secondsSince(start) >= maxSeconds) return false;
    readOnce(10);
  }
  return true;
}

bool PtySession::waitFor(const std::string& needle, double seconds) {
  if (!readUntil([&] { return seen_.find(needle) != std::string::npos; }, seconds)) return false;
  // Drops everything through the match, so that waiting for the same text again finds only a later
  // occurrence.
  seen_.erase(0, seen_.find(needle) + needle.size());
  return true;
}

bool PtySession::waitForText(std::string_view utf8, double maxSeconds) {
  return readUntil([&] { return screen_.contains(utf8); }, maxSeconds);
}

// Not const, though it touches no member: it changes the session's terminal.
void PtySession::resize(int rows, int cols) {  // NOLINT(readability-make-member-function-const)
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The kernel signals the change to the terminal's foreground processes with SIGWINCH.
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Returns the raw wait status, to be taken apart with WIFEXITED and its kin, or -1 if there is no
// child or it has not ended in time. It reads no output while waiting.
int PtySession::waitExit(double maxSeconds) {
  if (pid_ <= 0) return -1;
  auto start = Clock::now();
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // The child is reaped, so its number may be reused; clearing it keeps finish from signalling
      // another process.
      pid_ = -1;
      return status;
    }
    if (r < 0 || secondsSince(start) >= maxSeconds) return -1;
    usleep(200);  // the interval between two looks
  }
}

bool PtySession::blockedInWrite() const {
  if (pid_ <= 0) return false;
  std::string stat = procFile(pid_, "stat");
  // The command name stands in parentheses and may itself contain one, so the last is sought; the
  // state letter follows after a blank, and S means an interruptible sleep.
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
    return false;
  // The first field of /proc/PID/syscall is the number of the call it sleeps in.
  std::istringstream call(procFile(pid_, "syscall"));
  long number = -1;
  call >> number;
  return number == SYS_write;
}

// Asks the program to end with SIGTERM and kills it if it is still there after two seconds.
// Returns the raw wait status, or -1 if the child was already reaped.
int PtySession::finish() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  auto start = Clock::now();
  bool killed = false;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || r < 0) break;
    if (!killed && secondsSince(start) > 2) {
      kill(pid_, SIGKILL);
      killed = true;
    }
    // Keep reading so that it is never stuck on a full pty.
    if (readOnce(5) == 0 && gone_) usleep(1000);
  }
  pid_ = -1;
  return status;
}

std::string programPath() {
  if (const char* p = std::getenv("DOZOVU_BIN")) return p;
  return DOZOVU_DEFAULT_BIN;
}

std::vector<std::string> programArgv() {
  return {programPath()};
}

long long cpuNanos(pid_t pid) {
  // The first number in schedstat is the time spent on the CPU in nanoseconds; atoll stops at the
  // blank after it.
  return std::atoll(procFile(pid, "schedstat").c_str());
}
long long voluntarySwitches(pid_t pid) {
  return fieldOf(procFile(pid, "status"), "voluntary_ctxt_switches");
}
long long statusKb(pid_t pid, const std::string& field) {
  return fieldOf(procFile(pid, "status"), field);
}
long long writeCalls(pid_t pid) {
  return fieldOf(procFile(pid, "io"), "syscw");
}
long long rollupKb(pid_t pid, const std::string& field) {
  return fieldOf(procFile(pid, "smaps_rollup"), field);
}

std::string itemHeader(int item) {
  // The header overwrites part of the frame's top edge, so a double line follows the number.
  // Including it keeps the header of item 1 from matching that of item 10.
  return "Otazka cislo: " + std::to_string(item) + "\u2550";
}

bool toInstructions(PtySession& s) {
  auto titleDrawn = [&] {
    return s.screen().rowText(25).find_first_not_of(' ') != std::string::npos;
  };
  if (!s.readUntil(titleDrawn, 5)) return false;
  // Lets the screen settle before the key is sent.
  s.readUntilQuiet(50);
  s.send(" ");
  if (!s.waitForText("Konec programu", 5)) return false;
  s.readUntilQuiet(50);
  s.send("\r");
  if (!s.waitForText("Po precteni stlacte ENTER", 5)) return false;
  // What the walk drew is not what the caller measures.
  s.drain(0.05);
  return true;
}

bool toFirstItem(PtySession& s) {
  if (!toInstructions(s)) return false;
  s.send("\r");
  if (!s.waitForText(itemHeader(1), 5)) return false;
  s.readUntilQuiet(50);
  return true;
}

int entersBetween(int from, int to) {
  int n = 0;
  // Items 21 to 30 take two Enters, the others one: from 20 to 23 that is 1 + 2 + 2 = 5.
  for (int i = from; i < to; ++i) n += (i >= 21 && i <= 30) ? 2 : 1;
  return n;
}

// Sends all the Enters at once, accepting whatever entry or empty field each item opens with, then
// waits for the header of item `to`, which must therefore be at most 80.
bool answerUpTo(PtySession& s, int from, int to) {
  int pauses = 0;  // 2 s after items 10, 20, ...
  for (int i = from; i < to; ++i) pauses += i % 10 == 0 ? 1 : 0;
  s.send(std::string(static_cast<std::size_t>(entersBetween(from, to)), '\r'));
  // From 9 to 21 the pauses after items 10 and 20 are passed, so the limit is 5 + 2 * 2.5 = 10
  // seconds.
  if (!s.waitForText(itemHeader(to), 5.0 + 2.5 * pauses)) return false;
  s.readUntilQuiet(100);
  return true;
}

// Interpolates between the two nearest ranks and leaves the caller's vector sorted; q runs from 0
// to 1. For 1, 2, 3, 4 and q 0.5 the position is 1.5, halfway between 2 and 3, which gives 2.5.
double percentile(std::vector<double>& v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  double pos = q * static_cast<double>(v.size() - 1);
  auto lo = static_cast<std::size_t>(std::floor(pos));
  // At q 1 the position is the last element, and the limit keeps hi inside the vector.
  auto hi = std::min(v.size() - 1, lo + 1);
  double frac = pos - static_cast<double>(lo);
  return v[lo] + (v[hi] - v[lo]) * frac;
}

}  // namespace dozovu::testkit
