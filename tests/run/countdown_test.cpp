#include "run/countdown.h"

#include <gtest/gtest.h>

#include "run/driver.h"
#include "testkit/harness.h"
#include "widgets/choice_list.h"

namespace dozovu::testkit {
namespace {

// Calls the handler directly and records what row 1 shows after each call.
struct Direct {
  Harness h;
  Countdown countdown{h.ctx};
  std::string call() {
    countdown.onTick();
    return h.cells(1, 5, 27);
  }
};

TEST(CountdownTest, LineAndCounting) {
  Direct d;
  EXPECT_EQ(d.call(), "Zbyva casu:  39  :  59 ");
  EXPECT_EQ(d.call(), "Zbyva casu:  39  :  58 ");
  EXPECT_EQ(d.h.console.screen().row, 2);
  EXPECT_EQ(d.h.console.screen().column, 1);
  EXPECT_EQ(d.h.console.screen().attr, 7);
  for (int i = 0; i < 56; ++i) d.call();
  EXPECT_EQ(d.call(), "Zbyva casu:  39  :  1  ");
  EXPECT_EQ(d.call(), "Zbyva casu:  38  :  59 ") << "0 seconds are never shown";
  d.h.state.minutesLeft = 10;
  d.h.state.secondsLeft = 9;
  EXPECT_EQ(d.call(), "Zbyva casu:  10  :  9  ");
  d.h.state.minutesLeft = 9;
  d.h.state.secondsLeft = 10;
  EXPECT_EQ(d.call(), "Zbyva casu:  9  :  10  ") << "no stale digit after the shorter minutes";
}

TEST(CountdownTest, BusyOnlyCounts) {
  Direct d;
  d.call();
  d.h.state.busy = 1;
  EXPECT_EQ(d.call(), "Zbyva casu:  39  :  59 ");
  EXPECT_EQ(d.h.state.secondsLeft, 57);
  d.h.state.minutesLeft = 0;
  d.h.state.secondsLeft = 3;
  Outcome out =
      d.h.run([&] { TestRun(d.h.ctx).runTimed(d.countdown, [&] { d.countdown.onTick(); }); });
  EXPECT_TRUE(out.stuck) << "the time-out still comes and ends at the rating screen";
  EXPECT_EQ(d.h.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
}

// A run into item 1's list, then nothing more: the countdown runs out.
TEST(CountdownTest, TimeOutComesOnThe2358thCall) {
  Harness h;
  scriptToFirstItem(h.platform);
  // Stop the run half a second after the 2358th call: on the time-out screen.
  h.platform.after(2358 * 18 * 65536.0 / 1193180.0 + 0.5).stop();
  Outcome out = h.runProgram();
  ASSERT_TRUE(out.stuck);
  EXPECT_EQ(h.cells(10, 30, 44), "Nestihl jsi to.") << h.dump();
  EXPECT_EQ(h.cells(1, 1, 3), "+==") << "no countdown line on the time-out screen";
  EXPECT_EQ(h.state.minutesLeft, 0);
  EXPECT_EQ(h.state.secondsLeft, 2);
  EXPECT_FALSE(h.clock.tickEnabled());

  // One clock tick earlier than the 2358th call, the list is still there.
  Harness e;
  scriptToFirstItem(e.platform);
  e.platform.afterNanos(e.clock.timeOfTick(2358 * 18 - 1)).stop();
  ASSERT_TRUE(e.runProgram().stuck);
  EXPECT_EQ(e.cells(1, 5, 27), "Zbyva casu:  0  :  4   ");
  EXPECT_EQ(e.cells(1, 60, 74), "Otazka cislo: 1");
}

TEST(CountdownTest, TimeOutInsideAListOrAKeyWaitGoesToTheEvaluation) {
  struct Case {
    const char* name;
    std::string keys;  // after the first item opened
    int score;
  };
  // Item 1's key is entry 3; item 2's key is entry 1.
  const Case cases[] = {
      {"inside item 1's list", "", 0},
      {"inside item 2's list after a right answer", std::string("\0\x50\0\x50\r", 5), 1},
      {"inside item 3 after two right answers", std::string("\0\x50\0\x50\r\0\x48\0\x48\r", 10), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    scriptToFirstItem(h.platform);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      if (c.keys[i] == '\0') {
        h.platform.key(*Key::ofText(c.keys.substr(i, 2)));
        ++i;
      } else {
        h.platform.key(*Key::ofText(c.keys.substr(i, 1)));
      }
    }
    Outcome out = h.runProgram();
    ASSERT_TRUE(out.stuck);
    EXPECT_EQ(h.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
    EXPECT_EQ(h.state.score, c.score);
    EXPECT_EQ(h.cells(10, 44, 44 + 2), " " + std::to_string(c.score) + " ");
    EXPECT_NEAR(h.seconds(), 2331.3 + 1.3 + 5 + 2.2, 0.5);
  }
}

TEST(CountdownTest, NoCountdownLineAfterTheTimeOut) {
  // After the evaluation has started no countdown line is written.
  Harness h;
  h.state.score = 0;
  Countdown countdown(h.ctx);
  h.clock.armTick(1, [&] { countdown.onTick(); });
  h.platform.after(30).stop();
  Outcome out = h.run([&] { TestRun(h.ctx).runTimed(countdown, [&] { countdown.timeUp(); }); });
  ASSERT_TRUE(out.stuck);
  EXPECT_EQ(h.cells(1, 1, 3), "+==");
  EXPECT_EQ(h.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
}

TEST(CountdownTest, PauseOfAMinuteMovesTheCountdownOneSecond) {
  Harness h;
  scriptToFirstItem(h.platform);
  h.platform.after(10.5).pause(60).after(0.1).stop();
  ASSERT_TRUE(h.runProgram().stuck);
  // 10 calls before the pause (39:59 .. 39:50 shown), one for the pause.
  EXPECT_EQ(h.cells(1, 5, 27), "Zbyva casu:  39  :  49 ");
}

}  // namespace
}  // namespace dozovu::testkit
