// The whole test answered right on the headless backend, title to farewell,
// every wait on the virtual clock. Shows what one full-run test costs.
#include <benchmark/benchmark.h>

#include "console/headless_platform.h"
#include "console/program_end.h"
#include "items/item.h"
#include "run/test_run.h"

namespace {

using namespace dozovu;

void pick(HeadlessPlatform& p, int n) {
  p.key(extendedKey(scan::kHome));
  for (int i = 1; i < n; ++i) p.key(extendedKey(scan::kDown));
  p.keys("\r");
}

void script(HeadlessPlatform& p) {
  p.keys(" \r\r");
  for (const ItemGroup& g : itemGroups()) {
    for (const Item& it : g.items) {
      switch (it.rule.kind) {
        case RuleKind::pickIndex:
          pick(p, it.rule.picks[0]);
          break;
        case RuleKind::pickPair:
          pick(p, it.rule.picks[0]);
          pick(p, it.rule.picks[1]);
          break;
        case RuleKind::numberEquals: {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%g\r", it.rule.numbers[0]);
          p.keys(buf);
          break;
        }
        default:
          p.keys(it.rule.texts[0] + "\r");
      }
    }
  }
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
