// A crowd: many instances at once, each under its own pty and each waiting
// in item 11's answer field with the countdown running. Their CPU time in
// all (/proc/PID/schedstat) per second of wall time, their wake-ups, and the
// memory each takes (VmRSS; PSS from /proc/PID/smaps_rollup, which shares
// the common pages out among them).
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/pty_session.h"

namespace {

using dozovu::testkit::Clock;
using dozovu::testkit::PtySession;

// The way to item 11: what the screen must show, then the keys to send.
struct Step {
  // Tested against the instance's current screen on every pass until it holds; the step is then
  // done and is never tested again.
  std::function<bool(const dozovu::testkit::VtScreen&)> shows;
  // May be empty: the last step sends nothing and only marks that item 11's header has been seen.
  std::string keys;
};

// The lambda keeps its own copy of the text, so it stays valid after a temporary argument such as
// itemHeader(1) is gone.
auto showing(const std::string& text) {
  return [text](const dozovu::testkit::VtScreen& s) { return s.contains(text); };
}

// `step` is the index of the next step to take; steps.size() means that all of them are done. The
// session is held by pointer, so a move of the Instance leaves it where it is.
struct Instance {
  std::unique_ptr<PtySession> p;
  std::size_t step = 0;
};

// Reads whatever any of them has written, waiting up to `ms` for something.
void pumpAll(std::vector<Instance>& all, int ms) {
  // Built in the order of `all`, so fds[i] belongs to all[i] in the loop below.
  std::vector<pollfd> fds;
  fds.reserve(all.size());
  for (auto& in : all) fds.push_back(pollfd{in.p->fd(), POLLIN, 0});
  // A timeout and a failed poll both end this pass early; the callers loop on the clock and simply
  // come again.
  if (poll(fds.data(), fds.size(), ms) <= 0) return;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) all[i].p->readOnce(0);
  }
  for (auto& in : all) in.p->takeChunks();  // the screen model is enough
}

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  // At least 1, also for text that is no number, because the per-instance figures divide by it.
  int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;

  const std::string field11 = dozovu::testkit::itemHeader(11);
  // Each step's keys go out once, and only when the screen shows that the program is ready for
  // them. The ten Enters at item 1 are sent together and answer items 1 to 10.
  const std::vector<Step> steps = {
      // The title's last row, the credit, is drawn: any key.
      {[](const dozovu::testkit::VtScreen& s) {
         return s.rowText(25).find_first_not_of(' ') != std::string::npos;
       },
       " "},
      {showing("Konec programu"), "\r"},
      {showing("Po precteni stlacte ENTER"), "\r"},
      {showing(dozovu::testkit::itemHeader(1)), std::string(10, '\r')},
      {showing(field11), ""},
  };

  std::vector<Instance> all;
  all.reserve(count);
  for (int i = 0; i < count; ++i)
    all.push_back(Instance{std::make_unique<PtySession>(dozovu::testkit::programArgv()), 0});

  auto start = Clock::now();
  for (;;) {
    pumpAll(all, 10);
    // Counted afresh on each pass, so the loop ends only when all instances are in the field at
    // the same time.
    std::size_t ready = 0;
    for (auto& in : all) {
      if (in.step < steps.size() && steps[in.step].shows(in.p->screen())) {
        in.p->send(steps[in.step].keys);
        ++in.step;
      }
      // The header alone does not prove that the field is waiting; the visible cursor at row 15,
      // column 40 does.
      if (in.step == steps.size() && in.p->screen().cursorVisible() &&
          in.p->screen().cursorRow() == 15 && in.p->screen().cursorCol() == 40) {
        ++ready;
      }
    }
    if (ready == all.size()) break;
    // One limit of 60 s for the whole crowd, not for each instance.
    if (secondsSince(start) > 60) {
      std::fprintf(stderr, "only %zu of %d reached item 11's field\n", ready, count);
      return 1;
    }
  }
  // Output still on its way from the last keys is taken in here, before the counters are first
  // read.
  auto settle = Clock::now();
  while (secondsSince(settle) < 0.5) pumpAll(all, 10);

  // The counters run from each process's start, so their values now are taken off later; index i
  // matches all[i].
  std::vector<long long> cpu0, sw0;
  for (auto& in : all) {
    cpu0.push_back(dozovu::testkit::cpuNanos(in.p->pid()));
    sw0.push_back(dozovu::testkit::voluntarySwitches(in.p->pid()));
  }
  // Reading goes on during the measurement so that no program blocks on a full pty.
  auto t0 = Clock::now();
  while (secondsSince(t0) < seconds) pumpAll(all, 20);
  // The time really taken, since the last pump can run past `seconds`.
  double wall = secondsSince(t0);
  long long cpu = 0, switches = 0;
  std::vector<double> rss, pss, privateKb;
  for (std::size_t i = 0; i < all.size(); ++i) {
    pid_t pid = all[i].p->pid();
    cpu += dozovu::testkit::cpuNanos(pid) - cpu0[i];
    switches += dozovu::testkit::voluntarySwitches(pid) - sw0[i];
    rss.push_back(static_cast<double>(dozovu::testkit::statusKb(pid, "VmRSS")));
    pss.push_back(static_cast<double>(dozovu::testkit::rollupKb(pid, "Pss")));
    privateKb.push_back(static_cast<double>(dozovu::testkit::rollupKb(pid, "Private_Clean") +
                                            dozovu::testkit::rollupKb(pid, "Private_Dirty")));
  }
  // An instance that has ended or left item 11 would make the figures look too good, so it fails
  // the run.
  bool stillThere = std::all_of(all.begin(), all.end(), [&](const Instance& in) {
    return in.p->screen().contains(field11) && !in.p->gone();
  });

  // Nanoseconds of CPU over nanoseconds of wall time. With 100 instances over 20 s, 4 ms each
  // makes 400 ms in all, which is 2.0 % and just misses the target.
  double cpuPercent = 100.0 * static_cast<double>(cpu) / (wall * 1e9);
  // PSS can be added up because each shared page is divided among its users; a sum of VmRSS would
  // count that page once per instance.
  double pssTotal = 0;
  for (double v : pss) pssTotal += v;
  std::printf("%d instances in item 11's answer field, %.1f s\n", count, wall);
  std::printf("%-40s %10.3f %%  (target under 2 %%)\n", "CPU of all, of one core", cpuPercent);
  std::printf("%-40s %10.2f us\n", "CPU per instance per second",
              static_cast<double>(cpu) / 1e3 / wall / count);
  std::printf("%-40s %10.2f\n", "wake-ups per instance per second",
              static_cast<double>(switches) / wall / count);
  std::printf("%-40s %10s %10s %10s\n", "memory per instance, kB", "min", "median", "max");
  auto row = [](const char* name, std::vector<double> v) {
    std::printf("%-40s %10.0f %10.0f %10.0f\n", name, dozovu::testkit::percentile(v, 0),
                dozovu::testkit::percentile(v, 0.5), dozovu::testkit::percentile(v, 1));
  };
  row("VmRSS", rss);
  row("PSS (smaps_rollup)", pss);
  row("private (clean + dirty)", privateKb);
  std::printf("%-40s %10.1f MiB\n", "PSS of all together", pssTotal / 1024);
  if (!stillThere) std::printf("note: not every instance was still in its field at the end\n");
  return cpuPercent < 2.0 && stillThere ? 0 : 3;
}
