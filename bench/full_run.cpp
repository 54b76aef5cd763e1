// The whole test answered right on the headless backend, title to farewell,
// every wait on the virtual clock. Shows what one full-run test costs.
#include <benchmark/benchmark.h>

#include "console/headless_platform.h"
#include "harness/scripts.h"
#include "console/program_end.h"
#include "items/item.h"
#include "run/test_run.h"

namespace {

using namespace dozovu;

void script(HeadlessPlatform& p) {
  dozovu::testing::scriptRightUpTo(p, 81);
  p.keys(" x");
}

void BM_FullRun(benchmark::State& st) {
  int score = 0;
  for (auto _ : st) {
    HeadlessPlatform platform;
    script(platform);
    ClockService clock(platform);
    TextConsole console(platform, clock);
    TestState state;
    Context ctx{console, clock, state};
    try {
      TestRun(ctx).run();
    } catch (const ProgramEnd&) {
    }
    score = state.score;
  }
  if (score != 80) st.SkipWithError("the run did not score 80");
  st.counters["score"] = score;
}
BENCHMARK(BM_FullRun)->Unit(benchmark::kMillisecond);

// The countdown running out with nobody answering: 2358 ticks, time-out, rating.
void BM_TimeOutRun(benchmark::State& st) {
  for (auto _ : st) {
    HeadlessPlatform platform;
    platform.keys(" \r\r").after(2400).keys(" x");
    ClockService clock(platform);
    TextConsole console(platform, clock);
    TestState state;
    Context ctx{console, clock, state};
    try {
      TestRun(ctx).run();
    } catch (const ProgramEnd&) {
    }
  }
}
BENCHMARK(BM_TimeOutRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
