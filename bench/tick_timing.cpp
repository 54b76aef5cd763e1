// When the countdown ticks come, against the ideal grid of 18 clock ticks
// (0.98866 s) after arming: over real time through a pty, and over a whole
// virtual run on the headless backend, with and without typing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/clock_service.h"
#include "console/headless_platform.h"
#include "run/program.h"
#include "testkit/pty_session.h"
#include "testkit/scripts.h"

namespace {

constexpr double kPeriod = 18 * 65536.0 / 1193180.0;

// Records row 1's countdown text each time the program is about to block.
class Watching : public dozovu::HeadlessPlatform {
 public:
  struct Shown {
    dozovu::Nanos at;
    std::string text;
  };
  std::vector<Shown> shown;
  void present() override {
    if (const dozovu::Screen* s = screen()) {
      std::string row;
      for (int c = 5; c <= 27; ++c) row.push_back(static_cast<char>(s->at(1, c).ch));
      if (row.rfind("Zbyva casu:", 0) == 0 && (shown.empty() || shown.back().text != row)) {
        shown.push_back({now(), row});
      }
    }
    HeadlessPlatform::present();
  }
};

int secondsOf(const std::string& row) {
  int m = 0, s = 0;
  std::sscanf(row.c_str(), "Zbyva casu: %d : %d", &m, &s);
  return m * 59 + s;  // each shown minute has 59 steps
}

bool virtualRun(bool typing) {
  Watching p;
  dozovu::testkit::scriptToFirstItem(p);
  if (typing) {
    // Keys at odd moments into item 1's list: Down moves, nothing is picked.
    for (int i = 0; i < 3000; ++i) p.after(0.777).key(dozovu::Key::extended(dozovu::scan::kDown));
  }
  dozovu::Program program(p);
  try {
    program.run();
  } catch (const dozovu::ScriptEnd&) {
  }
  const dozovu::ClockService& clock = program.clock();
  // The instructions were dismissed at time 0: the k-th line is due at tick 18k.
  std::size_t offGrid = 0, skipped = 0;
  for (std::size_t k = 0; k < p.shown.size(); ++k) {
    if (p.shown[k].at != clock.timeOfTick(18 * static_cast<std::int64_t>(k + 1))) ++offGrid;
    if (k > 0 && secondsOf(p.shown[k - 1].text) - secondsOf(p.shown[k].text) != 1) ++skipped;
  }
  std::printf("virtual run%-18s %6zu lines, %zu off the grid, %zu skipped or repeated\n",
              typing ? " with typing:" : ":", p.shown.size(), offGrid, skipped);
  // The 2358th call writes "0 : 3" and at once clears for the time-out
  // screen, so 2357 lines are ever shown.
  return p.shown.size() == 2357 && offGrid == 0 && skipped == 0;
}

bool realRun(double seconds) {
  dozovu::testkit::PtySession s(dozovu::testkit::programPath(), "xterm-256color");
  if (!dozovu::testkit::toInstructions(s)) {
    std::fprintf(stderr, "the program did not reach its instructions\n");
    return false;
  }
  auto armed = dozovu::testkit::Clock::now();
  s.send("\r");
  auto chunks = s.collect(seconds);
  // Redraws are the chunks after the first screen; group chunks within 20 ms.
  std::vector<double> times;
  for (const auto& c : chunks) {
    double t = std::chrono::duration<double>(c.at - armed).count();
    if (t < 0.5) continue;
    if (!times.empty() && t - times.back() < 0.02) continue;
    times.push_back(t);
  }
  if (times.size() < 3) {
    std::printf("real run: too few redraws\n");
    return false;
  }
  // The grid's origin: the earliest arrival less its multiple of the period.
  double origin = 1e9;
  for (std::size_t k = 0; k < times.size(); ++k)
    origin = std::min(origin, times[k] - static_cast<double>(k + 1) * kPeriod);
  double worst = 0;
  for (std::size_t k = 0; k < times.size(); ++k)
    worst = std::max(worst, times[k] - static_cast<double>(k + 1) * kPeriod - origin);
  double drift = (times.back() - times.front()) / static_cast<double>(times.size() - 1) - kPeriod;
  std::printf(
      "real run over %.0f s: %zu ticks, latest %.3f ms off the grid, period error %.3f us\n",
      seconds, times.size(), worst * 1e3, drift * 1e6);
  return worst < 1e-3 && std::abs(drift) < 1e-5 &&
         times.size() + 1 >= static_cast<std::size_t>(seconds / kPeriod);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  bool ok = virtualRun(false);
  ok = virtualRun(true) && ok;
  ok = realRun(seconds) && ok;
  return ok ? 0 : 3;
}
