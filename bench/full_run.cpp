// The whole test answered right on the headless backend, title to farewell,
// every wait on the virtual clock. Shows what one full-run test costs.
#include <benchmark/benchmark.h>

#include "console/headless_platform.h"
#include "run/program.h"
#include "testkit/scripts.h"

namespace {

using namespace dozovu;

// One run of the program on `platform`'s script; returns the score.
int runProgram(HeadlessPlatform& platform) {
  Program program(platform);
  program.run();
  return program.state().score;
}

void fullRun(benchmark::State& st) {
  int score = 0;
  for (auto _ : st) {
    HeadlessPlatform platform;
    testkit::scriptRightUpTo(platform, 81);
    platform.keys(" x");
    score = runProgram(platform);
  }
  if (score != 80) st.SkipWithError("the run did not score 80");
  st.counters["score"] = score;
}
BENCHMARK(fullRun)->Unit(benchmark::kMillisecond);

// The countdown running out with nobody answering: 2358 ticks, time-out, rating.
void timeOutRun(benchmark::State& st) {
  for (auto _ : st) {
    HeadlessPlatform platform;
    testkit::scriptToFirstItem(platform);
    platform.after(2400).keys(" x");
    runProgram(platform);
  }
}
BENCHMARK(timeOutRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
