// CPU time and wake-ups of the program while it waits: at the start menu
// (nothing can change: it should sleep) and in the first item's list with the
// countdown armed (it should wake about once a second, for the clock).
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "testkit/pty_session.h"

namespace {

struct Sample {
  double cpuPercent;
  double wakesPerSecond;
};

Sample measure(dozovu::testkit::PtySession& s, double seconds) {
  long long cpu0 = dozovu::testkit::cpuNanos(s.pid());
  long long sw0 = dozovu::testkit::voluntarySwitches(s.pid());
  s.collect(seconds);  // keep reading so output never blocks it
  long long cpu1 = dozovu::testkit::cpuNanos(s.pid());
  long long sw1 = dozovu::testkit::voluntarySwitches(s.pid());
  return Sample{100.0 * static_cast<double>(cpu1 - cpu0) / (seconds * 1e9),
                static_cast<double>(sw1 - sw0) / seconds};
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  dozovu::testkit::PtySession s(dozovu::testkit::programPath(), "xterm-256color");
  s.drain(0.5);
  s.send(" ");  // leave the title
  if (!s.waitFor("Start programu", 5)) {
    std::fprintf(stderr, "no start menu\n");
    return 1;
  }
  s.drain(0.3);
  Sample menu = measure(s, seconds);

  s.send("\r");
  if (!s.waitFor("Po precteni", 5)) {
    std::fprintf(stderr, "no instructions\n");
    return 1;
  }
  s.drain(0.3);
  s.send("\r");
  s.collect(0.3);
  Sample item = measure(s, seconds);

  std::printf("%-34s %10s %14s\n", "phase", "CPU %", "wake-ups/s");
  std::printf("%-34s %10.4f %14.2f\n", "start menu", menu.cpuPercent, menu.wakesPerSecond);
  std::printf("%-34s %10.4f %14.2f\n", "first item, countdown armed", item.cpuPercent,
              item.wakesPerSecond);
  std::printf(
      "(%.0f s each; targets: CPU below 0.05 %%, no wake-ups at the menu, at most 1.1/s armed)\n",
      seconds);
  bool ok = menu.cpuPercent < 0.05 && item.cpuPercent < 0.05 && menu.wakesPerSecond < 0.1 &&
            item.wakesPerSecond <= 1.1;
  return ok ? 0 : 3;
}
