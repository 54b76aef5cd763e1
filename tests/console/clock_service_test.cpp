/*
 * Runs the clock in virtual time and checks when an armed handler is called. Time is counted in
 * ticks of 65536/1193180 s, about 54.9 ms, and armTick rounds its seconds to such ticks. A tick
 * that falls due during a wait, a beep or a tone stays pending until a safe point calls the
 * handler, so the tests first let time pass and then reach a safe point. Ticks missed in between
 * merge into one call.
 */
#include "console/clock_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/error_stop.h"
#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

// Virtual clock tick at which each handler call came.
struct Recorder {
  Harness& h;
  std::vector<std::int64_t> calls;
  // The returned function points at this Recorder, so the Recorder must stay where it is for as
  // long as the clock may call it.
  std::function<void()> handler() {
    return [this] { calls.push_back(h.clock.ticks()); };
  }
};

// One second is 18.21 ticks and gives 18; five seconds are 91.03 and give 91.
TEST(ClockServiceTest, TicksForRoundsHalfToEven) {
  struct Case {
    double seconds;
    std::int64_t ticks;
  };
  const Case cases[] = {{0, 0}, {1, 18}, {2, 36}, {5, 91}, {0.5, 9}, {86400, 1573040}};
  for (const Case& c : cases) EXPECT_EQ(ClockService::ticksFor(c.seconds), c.ticks) << c.seconds;
  // 65536/1193180 * 2.5 ticks is exactly a half: 2.5 is even-rounded to 2.
  EXPECT_EQ(ClockService::ticksFor(2.5 * 65536.0 / 1193180.0), 2);
  // The two halves together pin the rule: rounding half up would turn 2.5 into 3, and cutting off
  // would turn 3.5 into 3.
  EXPECT_EQ(ClockService::ticksFor(3.5 * 65536.0 / 1193180.0), 4);
}

// Eighteen ticks last 0.98866 s, so 40 s hold 40 calls. Call i must come at exactly tick 18 * (i +
// 1), which shows that no drift builds up.
TEST(ClockServiceTest, TickFallsDueEvery18ClockTicksAtSafePoints) {
  Harness h;
  Recorder rec{h, {}};
  h.clock.armTick(1, rec.handler());
  EXPECT_EQ(h.clock.tickInterval(), 18);
  // Poll like a key wait does, for about 40 s of virtual time.
  h.platform.after(40);
  h.platform.keys("x");
  while (h.console.takeKey().empty()) {
  }
  ASSERT_GE(rec.calls.size(), 40u);
  for (std::size_t i = 0; i < rec.calls.size(); ++i) {
    EXPECT_EQ(rec.calls[i], static_cast<std::int64_t>(18 * (i + 1))) << i;
  }
  EXPECT_NEAR(h.clock.timeOfTick(18) / 1e9, 0.98866, 1e-5);
}

TEST(ClockServiceTest, TickTimesDoNotDependOnLateSafePoints) {
  Harness h;
  Recorder rec{h, {}};
  h.clock.armTick(1, rec.handler());
  // The first safe point comes 3.3 s late: one merged call, then the grid again.
  h.platform.afterNanos(3300000000);
  h.input.wait(h.platform.now() + 3300000000);
  // The clock is at tick 60, with the ticks at 18, 36 and 54 gone by. The first safe point makes
  // one call for all three, the second finds nothing due.
  h.clock.safePoint();
  h.clock.safePoint();
  ASSERT_EQ(rec.calls.size(), 1u);
  h.platform.keys("");  // nothing
  h.clock.waitSeconds(2);
  ASSERT_GE(rec.calls.size(), 2u);
  // Counted from the late call at 60 the next would come at 78; on the grid it comes at 72.
  EXPECT_EQ(rec.calls[1] % 18, 0) << "later calls stay on multiples of the interval";
}

TEST(ClockServiceTest, HandlerIsNotReenteredAndMissedTicksMerge) {
  Harness h;
  int calls = 0;
  int depth = 0;
  int maxDepth = 0;
  // The first call walks 56 ticks, from 18 to 74, with a safe point at each. The ticks due at 36,
  // 54 and 72 must not nest, or depth would reach 2.
  h.clock.armTick(1, [&] {
    ++calls;
    maxDepth = std::max(maxDepth, ++depth);
    if (calls == 1) {
      // A long handler with safe points inside: three intervals pass.
      for (int i = 0; i < 3 * 18 + 2; ++i) {
        h.input.wait(h.clock.timeOfTick(h.clock.ticks() + 1));
        h.clock.safePoint();
      }
    }
    --depth;
  });
  h.input.wait(h.clock.timeOfTick(18));
  h.clock.safePoint();
  EXPECT_EQ(calls, 1);
  h.clock.safePoint();
  EXPECT_EQ(calls, 2) << "called once more right after it returned";
  h.clock.safePoint();
  EXPECT_EQ(calls, 2) << "not once per missed interval";
  EXPECT_EQ(maxDepth, 1);
}

TEST(ClockServiceTest, StopTickDropsAPendingTick) {
  Harness h;
  int calls = 0;
  h.clock.armTick(1, [&] { ++calls; });
  // Waiting on the input gate passes no safe point, so the tick due at 18 is still pending at 20.
  h.input.wait(h.clock.timeOfTick(20));
  EXPECT_TRUE(h.clock.tickPending());
  h.clock.stopTick();
  h.clock.safePoint();
  h.input.wait(h.clock.timeOfTick(100));
  h.clock.safePoint();
  EXPECT_EQ(calls, 0);
}

TEST(ClockServiceTest, StopTickFromInsideTheHandler) {
  Harness h;
  int calls = 0;
  // Ten seconds hold ten intervals, so a tick armed again after the handler returned would show as
  // more calls.
  h.clock.armTick(1, [&] {
    ++calls;
    h.clock.stopTick();
  });
  h.clock.waitSeconds(10);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(h.clock.tickEnabled());
}

TEST(ClockServiceTest, WaitSeconds) {
  struct Case {
    double seconds;
    std::int64_t ticks;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 36}, Case{5, 91}}) {
    SCOPED_TRACE(c.seconds);
    Harness h;
    std::int64_t start = h.clock.ticks();
    h.clock.waitSeconds(c.seconds);
    EXPECT_EQ(h.clock.ticks() - start, c.ticks);
  }
}

TEST(ClockServiceTest, WaitSecondsRunsTheHandlerAndWakesOnlyForIt) {
  Harness h;
  Recorder rec{h, {}};
  h.clock.armTick(1, rec.handler());
  // The wait may wake for the tick at 18 and for its end at 36, with one to spare.
  int wakesBefore = h.platform.waits();
  h.clock.waitSeconds(2);
  // No safe point follows the last step: the tick due at 36 waits for the next one.
  EXPECT_EQ(rec.calls, (std::vector<std::int64_t>{18}));
  EXPECT_EQ(h.clock.ticks(), 36);
  h.clock.safePoint();
  EXPECT_EQ(rec.calls, (std::vector<std::int64_t>{18, 36}));
  EXPECT_LE(h.platform.waits() - wakesBefore, 3) << "not once per clock tick";
}

TEST(ClockServiceTest, BeepHasNoSafePoint) {
  Harness h;
  int calls = 0;
  h.clock.armTick(1, [&] { ++calls; });
  // Three beeps of 7 to 8 ticks take 21 to 24 ticks, so the tick at 18 falls due while they sound.
  h.clock.beep(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(h.platform.bells().size(), 3u);
  double s = h.seconds();
  EXPECT_GE(s, 3 * 7 * 0.0549);
  EXPECT_LE(s, 3 * 8 * 0.0550);
  EXPECT_TRUE(h.clock.tickPending());
  h.clock.safePoint();
  EXPECT_EQ(calls, 1) << "the merged tick comes at the next safe point";
  h.clock.beep(0);
  EXPECT_EQ(h.platform.bells().size(), 3u);
}

TEST(ClockServiceTest, ToneQueueHoldsThirtyTwo) {
  Harness h;
  for (int i = 0; i < 40; ++i) h.clock.startTone();
  // 1 playing + 32 queued, then each further tone waited for room.
  EXPECT_GT(h.seconds(), 6 * 0.247);
  h.clock.waitTonesDone();
  EXPECT_EQ(h.platform.bells().size(), 40u);
  EXPECT_NEAR(h.seconds(), 40 * 0.24718, 0.01);
}

// A rehearsal's clock: ticks, waits and tones sixty times as fast, in the
// same ticks as ever.
TEST(ClockServiceTest, ARehearsalClockRunsSixtyTimesAsFast) {
  HeadlessPlatform p;
  InputGate gate(p);
  ClockService clock(p, gate, 60);
  auto seconds = [&p] { return static_cast<double>(p.now()) / HeadlessPlatform::kSecond; };
  EXPECT_NEAR(clock.timeOfTick(18) / 1e9, 0.98866 / 60, 1e-7);
  int calls = 0;
  clock.armTick(1, [&] { ++calls; });
  EXPECT_EQ(clock.tickInterval(), 18) << "the same ticks, only faster";
  clock.waitSeconds(2);
  EXPECT_EQ(clock.ticks(), 36);
  EXPECT_NEAR(seconds(), 36 * 65536.0 / 1193180 / 60, 1e-6);
  EXPECT_EQ(calls, 1);
  const double before = seconds();
  clock.beep(3);
  EXPECT_GE(seconds() - before, 3 * 7 * 0.0549 / 60);
  EXPECT_LE(seconds() - before, 3 * 8 * 0.0550 / 60);
  // The tick due at 36 is still pending; stopping it keeps the handler out of the tone timing.
  clock.stopTick();
  const double tonesFrom = seconds();
  for (int i = 0; i < 40; ++i) clock.startTone();
  clock.waitTonesDone();
  EXPECT_EQ(p.bells().size(), 43u);
  EXPECT_NEAR(seconds() - tonesFrom, 40 * 0.24718 / 60, 0.01 / 60);
}

TEST(ClockServiceTest, PauseOfAMinuteCostsOneTick) {
  Harness h;
  Recorder rec{h, {}};
  h.clock.armTick(1, rec.handler());
  // 5.5 s hold five intervals and the last 5 s about five more. Without merging, the whole 70.5 s
  // would give about 71 calls.
  h.platform.after(5.5).pause(60).after(5).keys("x");
  while (h.console.takeKey().empty()) {
  }
  // 5 calls before the pause, one for the whole minute, then about 5 more.
  EXPECT_GE(rec.calls.size(), 10u);
  EXPECT_LE(rec.calls.size(), 12u);
}

TEST(ClockServiceTest, PauseLengthensAWait) {
  Harness h;
  h.platform.after(1).pause(30);
  // The pause is added to the wait: 36 ticks are 1.98 s, and 30 s more make 31.98.
  h.clock.waitSeconds(2);
  EXPECT_NEAR(h.seconds(), 32, 0.2);
}

TEST(ClockServiceTest, RangeErrors) {
  Harness h;
  EXPECT_THROW(h.clock.armTick(-1, [] {}), RangeError);
  EXPECT_THROW(h.clock.armTick(86401, [] {}), RangeError);
  EXPECT_THROW(h.clock.waitSeconds(-0.5), RangeError);
  EXPECT_THROW(h.clock.beep(-1), RangeError);
}

}  // namespace
}  // namespace dozovu::testkit

namespace dozovu::testkit {
namespace {

TEST(ClockServiceTest, AHandlerThatThrowsLeavesTheEventNotRunning) {
  Harness h;
  // Out derives from nothing, so the checks below pass just when the handler's own exception comes
  // through safePoint unchanged.
  struct Out {};
  int calls = 0;
  h.clock.armTick(1, [&] {
    ++calls;
    throw Out{};
  });
  h.input.wait(h.clock.timeOfTick(18));
  EXPECT_THROW(h.clock.safePoint(), Out);
  // If the throw left the handler marked as running, the rule against re-entry would block the
  // tick at 36.
  EXPECT_FALSE(h.clock.handlerRunning());
  h.input.wait(h.clock.timeOfTick(36));
  EXPECT_THROW(h.clock.safePoint(), Out) << "delivered again";
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace dozovu::testkit
