// What a listener of the run hears, in order, over a scripted run: the
// screens, the lists and fields with their changes, the countdown, the
// judged items and the end.
#include "run/run_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/harness.h"
#include "testkit/scripts.h"

namespace dozovu::testkit {
namespace {

// Turns each call of the listener into one short string and keeps them in the order heard, so a
// test can compare a whole stretch of a run with a plain list. The strings are the format the
// tests below expect, and a change of wording here has to be made there too.
class Log : public RunListener {
 public:
  std::vector<std::string> heard;
  // Countdown lines are only counted. One comes about every second, so as entries they would land
  // between the others wherever the timing puts them.
  int countdowns = 0;

  void screenShown(Shown s, const ItemGroup* group) override {
    // Indexed by the numeric value of Shown, so the names must stand in the order of the enum and
    // cover its values.
    static const char* const kNames[] = {"title",    "menu",   "instructions", "intro",
                                         "time-out", "rating", "farewell",     "goodbye"};
    heard.emplace_back(std::string(kNames[static_cast<int>(s)]) +
                       (group ? " " + std::to_string(group->number) : ""));
  }
  void countdownShown(int, int) override { ++countdowns; }
  void testStarted() override { heard.emplace_back("started"); }
  void itemShown(const Item& item) override {
    heard.push_back("item " + std::to_string(item.number));
  }
  void itemJudged(const Item& item, const Answer&, bool right) override {
    heard.push_back("judged " + std::to_string(item.number) + (right ? " right" : " wrong"));
  }
  void testStopped(bool timedOut) override {
    heard.emplace_back(timedOut ? "stopped, time" : "stopped");
  }
  void ratingShown(int score) override { heard.push_back("rated " + std::to_string(score)); }
  void listOpened(int left, int top, int width, const std::vector<std::string>& entries,
                  int selected) override {
    // For example "list of 2 at 1 in 30,10+20": two entries, entry 1 selected, left 30, top 10,
    // width 20. Entries are numbered from 1.
    heard.push_back("list of " + std::to_string(entries.size()) + " at " +
                    std::to_string(selected) + " in " + std::to_string(left) + "," +
                    std::to_string(top) + "+" + std::to_string(width));
  }
  void selectionMoved(int selected) override {
    heard.push_back("select " + std::to_string(selected));
  }
  void fieldOpened() override { heard.emplace_back("field"); }
  // The quotes keep an emptied field visible, as in "typed ''".
  void fieldChanged(const std::string& text) override { heard.push_back("typed '" + text + "'"); }
  void widgetClosed() override { heard.emplace_back("closed"); }
  void programEnded(int status, int score) override {
    heard.push_back("ended " + std::to_string(status) + " with " + std::to_string(score));
  }
};

TEST(RunListenerTest, TheRunAsAMirrorHearsIt) {
  Harness h;
  Log log;
  // Set before the program runs, as the title is already the first thing heard.
  h.program.listen(&log);
  h.platform.keys(" ");                         // title
  h.platform.key(kDown).key(kUp).keys("\r");    // menu
  h.platform.keys("\r");                        // instructions
  h.platform.key(kDown).key(kDown).keys("\r");  // item 1: entry 3, right
  // No key follows for item 2, so the run is stopped with its list open. That is why the expected
  // entries end without a "closed".
  h.platform.after(2).stop();
  ASSERT_TRUE(h.runProgram().stuck);
  // Each key on a list gives one entry: down and up on the menu give "select 2" and "select 1",
  // and two downs from entry 1 reach entry 3 of item 1. Judging comes after the list has closed.
  const std::vector<std::string> expected = {"title",
                                             "menu",
                                             "list of 2 at 1 in 30,10+20",
                                             "select 2",
                                             "select 1",
                                             "closed",
                                             "instructions",
                                             "started",
                                             "intro 1",
                                             "item 1",
                                             "list of 5 at 1 in 30,15+12",
                                             "select 2",
                                             "select 3",
                                             "closed",
                                             "judged 1 right",
                                             "item 2",
                                             "list of 5 at 3 in 30,15+12"};
  EXPECT_EQ(log.heard, expected);
  EXPECT_EQ(log.countdowns, 2) << "39:59 and 39:58 in two seconds";
}

TEST(RunListenerTest, ATypedAnswerAndTheEnd) {
  Harness h;
  Log log;
  h.program.listen(&log);
  // The script answers items 1 to 10 right; with item 11 typed below, that makes the 11 points
  // rated at the end.
  scriptRightUpTo(h.platform, 11);
  h.platform.keys("4\b9\r");  // item 11: typed, cleared, typed again
  // Longer than the whole countdown, so the time runs out in item 12. The two keys then take the
  // run past the rating to its end.
  h.platform.after(2400).keys(" ").after(1).keys("x");
  ASSERT_TRUE(h.runProgram().ended);
  auto at = std::find(log.heard.begin(), log.heard.end(), "item 11");
  ASSERT_NE(at, log.heard.end());
  // Eight entries reach from "item 11" to "item 12". The seven of the ending come later still, so
  // the range stays inside the vector.
  const std::vector<std::string> item11(at, at + 8);
  EXPECT_EQ(item11,
            (std::vector<std::string>{"item 11", "field", "typed '4'", "typed ''", "typed '9'",
                                      "closed", "judged 11 right", "item 12"}));
  // When the time runs out, the stop is told twice: once with the time-out flag before the
  // time-out screen, and once without it before the rating. A listener has to bear the second
  // call.
  const std::vector<std::string> last(log.heard.end() - 7, log.heard.end());
  EXPECT_EQ(last, (std::vector<std::string>{"stopped, time", "time-out", "stopped", "rating",
                                            "rated 11", "farewell", "ended 0 with 11"}));
}

}  // namespace
}  // namespace dozovu::testkit
