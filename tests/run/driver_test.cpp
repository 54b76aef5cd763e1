/*
 * Plays scripted keys into the whole program and compares the emulated screen, cell by cell, from
 * the title through the menu to the first item. The script is queued on the platform before the
 * run starts, because the run returns only when it is stopped or the program ends. A stopped run
 * reports stuck, a finished one reports ended with a status. Rows and columns count from 1.
 */
#include "run/driver.h"

#include <gtest/gtest.h>

#include "run/credit.h"
#include "testkit/harness.h"
#include "widgets/choice_list.h"

namespace dozovu::testkit {
namespace {

TEST(TestRunTest, TitleScreen) {
  Harness h;
  h.platform.stop();
  Outcome out = h.runProgram();
  ASSERT_TRUE(out.stuck);
  ASSERT_EQ(h.console.width(), 40);
  EXPECT_EQ(h.row(1), std::string(40, ' '));
  EXPECT_EQ(h.row(3), std::string(40, ' '));
  // Each line sits one row lower and one column further right than the last: row 4, column 5 down
  // to row 14, column 15. The text is 11 wide with its two leading blanks, and the padding fills
  // the row to 40.
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    int r = 4 + i;
    int c = 5 + i;
    EXPECT_EQ(h.row(r),
              std::string(c - 1, ' ') + "  DO - ZOVU" + std::string(40 - c + 1 - 11, ' '));
    // Column c + 2 is the letter D, just past the two leading blanks.
    EXPECT_EQ(h.attr(r, c + 2), 1 + i) << "colour 1 to 11 on black";
  }
  EXPECT_EQ(h.row(15), std::string(40, ' '));
  EXPECT_EQ(h.row(24), std::string(40, ' '));
  // 4 blanks, the credit and 16 blanks must fill 40 columns, so the credit has to be 20 characters
  // long.
  EXPECT_EQ(h.row(25), "    " + std::string(kCreditText) + std::string(16, ' '));
  EXPECT_EQ(h.attr(25, 5), 11);
}

TEST(TestRunTest, AnyKeyDismissesTheTitleAndIsConsumed) {
  // Down and Enter are the telling keys: passed on to the menu, Down would move the highlight to
  // entry 2 and Enter would choose entry 1.
  for (const Key& k : {Key::kSpace, kDown, kF1, Key::kEnter}) {
    SCOPED_TRACE(listCode(k));
    Harness h;
    h.platform.key(k).stop();
    ASSERT_TRUE(h.runProgram().stuck);
    EXPECT_EQ(h.console.width(), 80);
    EXPECT_EQ(h.cells(9, 29, 50), "+====================+");
    EXPECT_EQ(h.cells(10, 29, 50), "|   Start programu   |");
    EXPECT_EQ(h.cells(11, 29, 50), "|   Konec programu   |");
    EXPECT_EQ(h.cells(12, 29, 50), "+====================+");
    EXPECT_EQ(h.attr(10, 30), 0x07) << "entry 1 highlighted: the key did not move it";
    EXPECT_EQ(h.attr(11, 30), 0x70);
  }
}

TEST(TestRunTest, QuitPath) {
  Harness h;
  // Space leaves the title, Down and Enter choose the second entry, and x comes 3 seconds later to
  // end the farewell screen.
  h.platform.keys(" ").key(kDown).keys("\r").after(3).keys("x");
  Outcome out = h.runProgram();
  ASSERT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(h.row(10),
            std::string(9, ' ') + "Dekuji a tesim se na dalsi spolupraci" + std::string(34, ' '));
  for (int r = 1; r <= 25; ++r) {
    if (r != 10) {
      EXPECT_EQ(h.row(r), std::string(80, ' ')) << r;
    }
  }
  // The program waits for a key to be there but does not read it, so x is still in the queue.
  EXPECT_EQ(h.console.takeKey(), "x") << "the key that ends it is not taken";
  EXPECT_NEAR(h.seconds(), 3, 0.01);
}

TEST(TestRunTest, MonochromeSkipsTheTitle) {
  Harness h;
  h.platform.setMonochrome(true);
  // No key is scripted, so reaching the menu proves that no title waited for one.
  h.platform.stop();
  ASSERT_TRUE(h.runProgram().stuck);
  EXPECT_EQ(h.console.width(), 80);
  EXPECT_EQ(h.cells(10, 29, 50), "|   Start programu   |");
}

TEST(TestRunTest, InstructionsScreen) {
  Harness h;
  h.platform.keys(" \r").stop();
  ASSERT_TRUE(h.runProgram().stuck);
  // The frame is 79 columns wide and column 80 stays blank.
  const std::string bar = "+" + std::string(77, '=') + "+ ";
  const std::string side = "|" + std::string(77, ' ') + "| ";
  // Overwrites part of an empty framed row in place, so its length stays 80; column counts from 1,
  // the string from 0.
  auto line = [&](int column, std::string text) {
    std::string s = side;
    s.replace(column - 1, text.size(), text);
    return s;
  };
  const std::string expected[25] = {
      bar,
      side,
      side,
      line(30, "DO-ZOVU"),
      line(30, "-------"),
      side,
      side,
      side,
      side,
      line(4, "DO-ZOVU obsahuje 80 otazek."),
      line(4, "Na zodpovezeni techto 80 otazek mate pouze 40 minut,"),
      line(4, "to je zhruba pul minuty na jednu otazku."),
      line(4, "Pokud pri prubehu testu potrebujete program zastavit,"),
      line(4, "stlacte klavesu PAUSE."),
      side,
      side,
      side,
      side,
      side,
      side,
      side,
      side,
      [&] {
        std::string s = bar;
        s.replace(9, 27, " Po precteni stlacte ENTER ");
        return s;
      }(),
      std::string(80, ' '),
      std::string(80, ' ')};
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(h.row(r), expected[r - 1]) << "row " << r << "\n" << h.dump();
}

TEST(TestRunTest, KeyThatDismissesTheInstructionsDoesNotReachTheFirstList) {
  Harness h;
  // Half a second into item 1, an Enter left over from the instructions would already have
  // answered it.
  ASSERT_TRUE(h.stopInItem(1, 0.5));
  EXPECT_EQ(h.cells(1, 60, 74), "Otazka cislo: 1");
  EXPECT_EQ(h.state.score, 0);
  EXPECT_EQ(h.state.selection, 1);
  EXPECT_EQ(h.attr(15, 30), 0x07) << "item 1 opens on entry 1 and waits";
}

TEST(TestRunTest, CountdownStartsAboutASecondAfterTheInstructions) {
  Harness h;
  // The countdown is called every 18 clock ticks, 18 * 65536 / 1193180 = 0.9887 seconds, so 0.98
  // and 0.99 lie just before and just after the first call.
  ASSERT_TRUE(h.stopInItem(1, 0.98));
  EXPECT_EQ(h.cells(1, 5, 27), std::string(23, '=')) << "the frame's top edge, no clock yet";
  EXPECT_EQ(h.state.secondsLeft, 59) << "not yet at 0.98 s";

  Harness h2;
  ASSERT_TRUE(h2.stopInItem(1, 0.99));
  EXPECT_EQ(h2.cells(1, 5, 27), "Zbyva casu:  39  :  59 ");
}

}  // namespace
}  // namespace dozovu::testkit
