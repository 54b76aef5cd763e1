// A terminal that stops reading: the program's output fills the pty and it
// sleeps in write(). Measures how long it takes a fatal signal (TERM, HUP,
// QUIT, USR1) to end it then, and the CPU it uses while stalled with the
// terminal's description left O_NONBLOCK by an earlier program. With
// --check (run by ctest) it only fails when a signal does not end it within
// a generous deadline or a non-blocking stall is not a sleep in write().
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "testkit/pty_session.h"

namespace {

using dozovu::testkit::Clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Stops reading and makes the program redraw (window size changes) until it
// sleeps in write(); false when that does not happen within 10 s.
bool stallOutput(dozovu::testkit::PtySession& p) {
  p.stall(true);
  auto start = Clock::now();
  for (int i = 0; msSince(start) < 10'000; ++i) {
    p.resize(25 + i % 2, 80 + i % 2);
    for (int look = 0; look < 20; ++look) {
      if (p.blockedInWrite()) return true;
      usleep(500);  // the interval between two looks
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  const double deadlineMs = check ? 5000 : 2000;
  bool ok = true;
  const int signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1};
  for (int sig : signals) {
    dozovu::testkit::PtySession p(dozovu::testkit::programArgv());
    if (!dozovu::testkit::toFirstItem(p)) {
      std::printf("SIG%s: item 1 did not come\n", sigabbrev_np(sig));
      return 1;
    }
    if (!stallOutput(p)) {
      std::printf("SIG%s: the output could not be stalled\n", sigabbrev_np(sig));
      return 1;
    }
    auto sent = Clock::now();
    kill(p.pid(), sig);
    int status = p.waitExit(deadlineMs / 1000);
    double took = msSince(sent);
    bool died = status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig;
    std::printf("stalled output, SIG%-4s: %s after %.1f ms (target under 100 ms)\n",
                sigabbrev_np(sig), died ? "dead" : "STILL RUNNING or wrong end", took);
    if (!died || (!check && took >= 100)) ok = false;
    p.stall(false);
  }

  // Left non-blocking, a stalled write would spin; made blocking, it sleeps.
  dozovu::testkit::PtySession p(dozovu::testkit::programArgv(), "xterm-256color", 25, 80, true);
  if (!dozovu::testkit::toFirstItem(p)) return 1;
  bool sleeps = stallOutput(p);
  long long before = dozovu::testkit::cpuNanos(p.pid());
  usleep(1'000'000);
  long long used = dozovu::testkit::cpuNanos(p.pid()) - before;
  std::printf("stalled output, description left O_NONBLOCK: %s, CPU %.1f %% over 1 s\n",
              sleeps ? "sleeps in write()" : "DOES NOT SLEEP in write()",
              static_cast<double>(used) / 1e7);
  if (!sleeps || (!check && used > 50'000'000)) ok = false;
  p.stall(false);
  return ok ? 0 : 3;
}
