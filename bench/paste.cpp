// A 10 MB paste into item 11's answer field: the memory the program takes
// for it (peak RSS, VmHWM, after against before) and the delay of an Enter
// typed once the paste has been read, until item 12's screen comes back.
// Targets: under 10 MB more than before the paste, under 100 ms.
#include <chrono>
#include <cstdio>
#include <string>

#include "testkit/pty_session.h"

namespace {

using dozovu::testkit::Clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

long long readBytes(pid_t pid) {
  // rchar of /proc/PID/io: bytes the program has read so far.
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
  if (f == nullptr) return -1;
  long long v = -1;
  char name[32];
  long long n = 0;
  while (std::fscanf(f, "%31s %lld", name, &n) == 2) {
    if (std::string(name) == "rchar:") v = n;
  }
  std::fclose(f);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 10;
  dozovu::testkit::PtySession p(dozovu::testkit::programArgv());
  if (!dozovu::testkit::toFirstItem(p) || !dozovu::testkit::answerUpTo(p, 1, 11)) {
    std::printf("item 11 did not come\n");
    return 1;
  }
  long long hwmBefore = dozovu::testkit::statusKb(p.pid(), "VmHWM");
  long long readBefore = readBytes(p.pid());
  const std::string paste(megabytes << 20, '7');
  auto started = Clock::now();
  p.send(paste);
  double sendMs = msSince(started);
  // Until the program has read all of it.
  while (readBytes(p.pid()) < readBefore + static_cast<long long>(paste.size()) &&
         msSince(started) < 60'000) {
    p.readOnce(1);
  }
  double readMs = msSince(started);
  p.readUntilQuiet(50);
  auto enter = Clock::now();
  p.send("\r");
  bool next = p.waitForText(dozovu::testkit::itemHeader(12), 30);
  double enterMs = msSince(enter);
  long long hwmAfter = dozovu::testkit::statusKb(p.pid(), "VmHWM");
  double grownMb = static_cast<double>(hwmAfter - hwmBefore) / 1024;
  std::printf("paste of %zu MB: written in %.0f ms, read by the program in %.0f ms\n", megabytes,
              sendMs, readMs);
  std::printf("peak RSS: %lld kB before, %lld kB after: %.2f MB more (target under 10 MB)\n",
              hwmBefore, hwmAfter, grownMb);
  std::printf("Enter after the paste: item 12 %s after %.1f ms (target under 100 ms)\n",
              next ? "shown" : "NOT SHOWN", enterMs);
  return next && grownMb < 10 && enterMs < 100 ? 0 : 3;
}
