/*
 * Plays scripted runs through the 80 items and checks what passes from one item to the next: the
 * score, the list selection, the header number and the pause between groups. A script first
 * answers the earlier items, then adds the keys under test, and the harness either runs to the
 * program's end or stops it at a waiting screen. Item number 81 stands for the rating that follows
 * item 80.
 */
#include "run/item_sequence.h"

#include <gtest/gtest.h>

#include "items/item.h"
#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

const Item& item(int number) {
  return itemByNumber(number);
}

TEST(ItemSequenceTest, EveryAnswerRightScores80) {
  Harness h;
  // The number given is the first item left unanswered, so 81 answers all 80. The space then
  // leaves the rating and the x ends the farewell.
  scriptRightUpTo(h.platform, 81);
  h.platform.keys(" ").keys("x");
  Outcome out = h.runProgram();
  ASSERT_TRUE(out.ended) << h.dump();
  EXPECT_EQ(h.state.score, 80);
  EXPECT_EQ(h.cells(10, 10, 49), "Mnoho uspechu pri dalsi spolupraci preje");
}

TEST(ItemSequenceTest, EveryAnswerRightShowsBand8) {
  Harness h;
  ASSERT_TRUE(h.stopInItem(81));
  EXPECT_EQ(h.cells(10, 5, 46), "Na odpovedi jste spravne odpovedel(a) : 80");
  EXPECT_EQ(h.cells(15, 5, 62), "Inteligencni kvocient mas pres 135.Toto je extremne vysoka");
  EXPECT_EQ(h.cells(17, 5, 28), "ma necele 1 %  populace.");
}

TEST(ItemSequenceTest, EnterEverywhereScores2) {
  Harness h;
  scriptToFirstItem(h.platform);
  // Items 21-30 take two Enters each; every other item one.
  for (int i = 0; i < 90; ++i) h.platform.keys("\r");
  // Seventy items with one Enter and ten with two make the 90 keys queued; the rating seen below
  // shows that they were enough.
  h.platform.after(20).stop();
  ASSERT_TRUE(h.runProgram().stuck);
  EXPECT_EQ(h.platform.keysLeft(), 0u);
  EXPECT_EQ(h.state.score, 2);
  EXPECT_EQ(h.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
}

TEST(ItemSequenceTest, TimeOutLeavesTheItemInProgressUnjudged) {
  // The first and the last item are included, and both kinds: a list with nothing picked yet and a
  // field with one character typed.
  for (int n : {1, 11, 30, 45, 61, 80}) {
    SCOPED_TRACE(n);
    Harness h;
    scriptRightUpTo(h.platform, n);
    // Half of item n's right answer typed, never finished.
    if (!item(n).isChoice()) h.platform.keys("1");
    // No stop is scripted, so time runs on through the time-out to the rating, which then waits
    // for a key that never comes.
    ASSERT_TRUE(h.runProgram().stuck);
    // Only the items before n count. For n = 11 the score is 10, although a character already
    // stood in the field.
    EXPECT_EQ(h.state.score, n - 1);
    EXPECT_EQ(h.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
  }
}

TEST(ItemSequenceTest, PauseAfterItem80ComesBeforeTheEvaluation) {
  Harness h;
  // Seven group pauses of 36 clock ticks are over at 13.84 s, the eighth at 15.82 s.
  ASSERT_TRUE(h.stopInItem(81, 14.8));
  // Stopped while the two-second pause runs: item 80's screen is still there.
  EXPECT_EQ(h.cells(1, 60, 75), "Otazka cislo: 80");
  // Item 80's typed answer is still in its field during the pause.
  EXPECT_EQ(h.cells(21, 37, 40), "99/9");

  // A fresh run with the default wait gets past the same pause and finds the rating.
  Harness e;
  ASSERT_TRUE(e.stopInItem(81));
  EXPECT_EQ(e.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
}

TEST(ItemSequenceTest, SelectionCarried) {
  struct Case {
    const char* name;
    int answeredUpTo;                             // items before are answered right
    std::function<void(HeadlessPlatform&)> keys;  // then these
    int openOn;                                   // the entry highlighted when the next list opens
    int listTop, listLeft, count;
  };
  // A pick beyond the end of the next list falls back to its last entry: 6 or 7 becomes 5 in a
  // list of five. A right answer to item 22 is the exception to carrying: its last pick is 2, yet
  // item 23 opens on 1.
  const Case cases[] = {
      {"item 21 opens on 1", 21, [](HeadlessPlatform&) {}, 1, 15, 30, 4},
      {"item 21 answered 1 then 4: item 22 opens on 4", 21,
       [](HeadlessPlatform& p) {
         pick(p, 1);
         pick(p, 4);
       },
       4, 15, 30, 5},
      {"right answer to 22: 23 opens on 1", 22,
       [](HeadlessPlatform& p) {
         pick(p, 3);
         pick(p, 2);
       },
       1, 15, 30, 5},
      {"wrong answer to 22 ending on 4: 23 opens on 4", 22,
       [](HeadlessPlatform& p) {
         pick(p, 2);
         pick(p, 4);
       },
       4, 15, 30, 5},
      {"item 25's pick 6 carried to the 5-entry item 26: last entry", 25,
       [](HeadlessPlatform& p) {
         pick(p, 1);
         pick(p, 6);
       },
       5, 15, 30, 5},
      {"item 28's pick 7 carried to item 29: last entry", 28,
       [](HeadlessPlatform& p) {
         pick(p, 1);
         pick(p, 7);
       },
       5, 15, 30, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ASSERT_TRUE(h.stopInItem(c.answeredUpTo, 20, c.keys));
    for (int i = 1; i <= c.count; ++i) {
      EXPECT_EQ(h.attr(c.listTop + i - 1, c.listLeft), i == c.openOn ? 0x07 : 0x70)
          << "entry " << i;
    }
  }
}

TEST(ItemSequenceTest, Item61OpensOnItem30sSecondPick) {
  Harness h;
  // Items 1 to 29 score 29, item 30 is answered wrong and items 31 to 60 add 30, which gives the
  // 59 expected at the end.
  scriptRightUpTo(h.platform, 30);
  pick(h.platform, 5);
  pick(h.platform, 3);  // wrong, second pick 3
  for (int i = 31; i < 61; ++i) answerRight(h.platform, i);
  h.platform.after(20).stop();
  ASSERT_TRUE(h.runProgram().stuck);
  EXPECT_EQ(h.cells(1, 60, 75), "Otazka cislo: 61");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(h.attr(11 + i, 20), i == 3 ? 0x07 : 0x70) << i;
  EXPECT_EQ(h.state.score, 59);
}

TEST(ItemSequenceTest, HeaderFrom9To10LeavesNothingOver) {
  Harness h;
  ASSERT_TRUE(h.stopInItem(9));
  // The cells after the number are read as well: a single digit must leave the border intact in
  // columns 75 and 76, two digits in column 76.
  EXPECT_EQ(h.cells(1, 60, 76), "Otazka cislo: 9==");
  Harness e;
  ASSERT_TRUE(e.stopInItem(10));
  EXPECT_EQ(e.cells(1, 60, 76), "Otazka cislo: 10=");
}

}  // namespace
}  // namespace dozovu::testkit
