// How long Ctrl+C takes to end the program: from writing the byte 3 to the
// pty until the program has gone (its side of the pty closed), at the start
// menu, in item 1's list and item 11's answer field while the countdown
// runs, and in the 5-second wait after the farewell. Each run is a fresh
// process; its exit status must be 130.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/pty_session.h"

namespace {

using dozovu::testkit::Clock;
using dozovu::testkit::PtySession;

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

bool toMenu(PtySession& p) {
  auto titleDrawn = [&] {
    return p.screen().rowText(25).find_first_not_of(' ') != std::string::npos;
  };
  if (!p.readUntil(titleDrawn, 5)) return false;
  p.readUntilQuiet(50);
  p.send(" ");
  if (!p.waitForText("Konec programu", 5)) return false;
  p.readUntilQuiet(50);
  return true;
}

bool toItem11(PtySession& p) {
  return dozovu::testkit::toFirstItem(p) && dozovu::testkit::answerUpTo(p, 1, 11);
}

bool toFarewellWait(PtySession& p) {
  if (!dozovu::testkit::toFirstItem(p) || !dozovu::testkit::answerUpTo(p, 1, 80)) return false;
  p.send("\r");
  if (!p.waitForText("Na odpovedi jste spravne", 10)) return false;
  p.readUntilQuiet(3000, 10);  // the five beeps, then the rating
  p.send(" ");
  if (!p.waitForText("Mnoho uspechu", 5)) return false;
  p.readUntilQuiet(50);
  p.send("x");  // the farewell's key: the 5-second wait begins
  p.readUntilQuiet(100);
  return true;
}

struct Place {
  const char* name;
  bool (*reach)(PtySession&);
  int runs;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  int farewellRuns = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2;
  const Place places[] = {
      {"start menu", toMenu, runs},
      {"item 1's list", dozovu::testkit::toFirstItem, runs},
      {"item 11's answer field", toItem11, runs},
      {"farewell wait", toFarewellWait, farewellRuns},
  };
  std::printf("%-26s %9s %9s %9s %9s  %s\n", "Ctrl+C to the end, ms", "min", "median", "p90", "max",
              "runs");
  bool ok = true;
  for (const Place& place : places) {
    if (place.runs == 0) continue;
    std::vector<double> gone;
    int wrongStatus = 0;
    for (int i = 0; i < place.runs; ++i) {
      PtySession p(dozovu::testkit::programArgv());
      if (!place.reach(p)) {
        std::fprintf(stderr, "%s, run %d: could not get there\n", place.name, i + 1);
        return 1;
      }
      auto sent = Clock::now();
      p.send("\x03");
      while (!p.gone() && ms(Clock::now() - sent) < 5000) p.readOnce(1);
      if (!p.gone()) {
        std::fprintf(stderr, "%s, run %d: still running 5 s after Ctrl+C\n", place.name, i + 1);
        return 1;
      }
      gone.push_back(ms(Clock::now() - sent));
      int status = 0;
      if (waitpid(p.pid(), &status, 0) != p.pid() || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 130) {
        ++wrongStatus;
      }
    }
    std::vector<double> v = gone;
    double max = dozovu::testkit::percentile(v, 1.0);
    std::printf("%-26s %9.2f %9.2f %9.2f %9.2f  %d%s\n", place.name,
                dozovu::testkit::percentile(v, 0.0), dozovu::testkit::percentile(v, 0.5),
                dozovu::testkit::percentile(v, 0.9), max, place.runs,
                wrongStatus > 0 ? " (wrong exit status!)" : "");
    ok = ok && wrongStatus == 0 && max < 50;
  }
  std::printf("target: every run under 50 ms, exit status 130: %s\n", ok ? "met" : "MISSED");
  return ok ? 0 : 3;
}
