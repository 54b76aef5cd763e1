/*
 * Checks the final rating screen for every score from 0 to 80: the right-answer count, the
 * percentage, the text of the score's band and the keys that lead on. The band lookup is tested by
 * number first, then the screen is compared with rows written out here rather than read from the
 * table under test. Each score gets two runs on a headless harness, one cut off while the screen
 * waits and one that goes on through the farewell to the program's end.
 */
#include "run/evaluation.h"

#include <gtest/gtest.h>

#include "items/rating.h"
#include "run/credit.h"
#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

int bandNumber(int score) {
  // Both names must be references: the band number is the distance from the first element to the
  // one found, which means something only inside the same array. A copy of either would break the
  // subtraction. Score 6 finds the element at index 1, so band 2.
  const auto& bands = ratingBands();
  const RatingBand& b = bandFor(score);
  return static_cast<int>(&b - bands.data()) + 1;
}

TEST(EvaluationTest, BandLimits) {
  struct Case {
    int score;
    int band;
  };
  // Both sides of every limit are listed, such as 5 and 6 or 70 and 71, so a limit shifted by one
  // fails here.
  const Case cases[] = {{0, 1},  {5, 1},  {6, 2},  {10, 2}, {11, 3}, {15, 3},
                        {16, 4}, {25, 4}, {26, 5}, {35, 5}, {36, 6}, {60, 6},
                        {61, 7}, {69, 7}, {70, 7}, {71, 8}, {80, 8}};
  for (const Case& c : cases) EXPECT_EQ(bandNumber(c.score), c.band) << c.score;
}

// The band rows of the rating table, and which scores belong to each.
const struct {
  int lowest, highest;
  std::vector<std::string> rows;
} kExpectedBands[] = {
    {0,
     5,
     {"Extremne nizky inteligencni kvocient (mene nez 62).Takovy",
      "inteligencni kvocient ma jen 2,2 %  populace."}},
    {6,
     10,
     {"Inteligencni kvocient velmi nizky (63-78).Tento inteligencni",
      "kvocient ma 6,7 %  populace."}},
    {11,
     15,
     {"Nizky inteligencni kvocient (79-90).Takovy inteligencni", "kvocient ma 16,1 % populace."}},
    {16,
     25,
     {"Prumerny inteligencni kvocient (91-109).Je to nejcastejsi",
      "hodnota IQ.Tuto hodnotu IQ ma 50 %  populace."}},
    {26,
     35,
     {"Vysoky inteligencni kvocient (110-117).Takovy inteligencni",
      "kvocient ma 16,1 %  populace."}},
    {36,
     60,
     {"Velmi vysoka inteligence (118-126).", "S timto IQ zije na Zemi asi 6,7 %  populace."}},
    {61,
     70,
     {"Inteligence extremne vysoka (127-134).S takovym inteligencnim",
      "kvocientem zije na Zemi asi 2,2 %  populace."}},
    {71,
     80,
     {"Inteligencni kvocient mas pres 135.Toto je extremne vysoka",
      "inteligence,hranici temer s genialitou.Takto vysoky kvocient", "ma necele 1 %  populace."}},
};

// score * 1.25 written from whole hundredths: " 46.25 ", " 2.5 ", " 100 ".
std::string percentText(int score) {
  // Whole-number arithmetic keeps the text exact. 37 gives 4625, so 46 and a remainder of 25, both
  // digits written; 2 gives 250, so 2 and 50, whose final zero is dropped. Multiples of 125 leave
  // only 0, 25, 50 or 75, so no leading zero of the fraction can be lost.
  int hundredths = score * 125;
  std::string s = " " + std::to_string(hundredths / 100);
  int frac = hundredths % 100;
  if (frac != 0) {
    s += "." + std::to_string(frac / 10);
    if (frac % 10 != 0) s += std::to_string(frac % 10);
  }
  return s + " ";
}

TEST(EvaluationTest, EveryScore) {
  EXPECT_EQ(percentText(0), " 0 ");
  EXPECT_EQ(percentText(2), " 2.5 ");
  EXPECT_EQ(percentText(37), " 46.25 ");
  EXPECT_EQ(percentText(80), " 100 ");
  for (const auto& band : kExpectedBands) {
    for (int score = band.lowest; score <= band.highest; ++score) {
      SCOPED_TRACE(score);
      Harness h;
      h.state.score = score;
      // Keys that must not lead on.
      h.platform.keys("\r").key(kDown).key(kF1).keys("x\x1b\t").after(5).stop();
      // Stuck means the script ended with the screen still waiting, so none of the keys before led
      // on.
      ASSERT_TRUE(h.run([&] { Evaluation(h.ctx).run(); }).stuck);
      std::string count = " " + std::to_string(score) + " ";
      // The label fills columns 5 to 43 and the number follows with its own blanks; one more
      // column is read to show that nothing trails it.
      EXPECT_EQ(h.cells(10, 5, 43 + static_cast<int>(count.size()) + 1),
                "Na odpovedi jste spravne odpovedel(a) :" + count + " ");
      std::string pct = percentText(score) + " %";
      EXPECT_EQ(h.cells(11, 5, 43 + static_cast<int>(pct.size()) + 1),
                std::string(32, ' ') + "to je :" + pct + " ");
      // Three rows are read even for a band of two, so the row below a short text must be blank.
      for (std::size_t i = 0; i < 3; ++i) {
        std::string expected = i < band.rows.size() ? band.rows[i] : "";
        expected.resize(74, ' ');
        EXPECT_EQ(h.cells(15 + static_cast<int>(i), 5, 78), expected) << "row " << 15 + i;
      }
      EXPECT_EQ(h.cells(5, 30, 48), "HODNOCENI  DO-ZOVUU");
      EXPECT_EQ(h.cells(6, 30, 48), std::string(19, '-'));
      EXPECT_EQ(h.cells(23, 10, 37), " Po precteni stlacte mezeru ");
      EXPECT_EQ(h.platform.bells().size(), 5u);
      EXPECT_EQ(h.platform.keysLeft(), 0u);

      // Only the space bar leads on; the farewell ends 5 s after the next key.
      Harness f;
      f.state.score = score;
      f.platform.keys("\r").key(kDown).key(kF1).keys("x").after(3).keys(" ").after(1).keys("q");
      Outcome out = f.run([&] { Evaluation(f.ctx).run(); });
      ASSERT_TRUE(out.ended);
      EXPECT_EQ(out.status, 0);
      // The script waits 3 s and then 1 s, and 91 clock ticks of about 0.055 s add 4.998 s, so the
      // end is due near 8.998 s. The tolerance is a little over one tick.
      EXPECT_NEAR(f.seconds(), 4 + 91 * 65536.0 / 1193180.0, 0.06);
      EXPECT_EQ(f.cells(10, 10, 49), "Mnoho uspechu pri dalsi spolupraci preje");
      EXPECT_EQ(f.cells(12, 20, 39), std::string(kCreditText));
      EXPECT_EQ(f.console.takeKey(), "q") << "the farewell key is not taken";
    }
  }
}

TEST(EvaluationTest, FarewellEndsFiveSecondsAfterTheKey) {
  Harness h;
  // A long wait before the key tells the two possible starting points apart: counted from the key
  // the end comes near 15 s, counted from the farewell's appearance it would come near 5 s.
  h.platform.keys(" ").after(10).keys("k");
  Outcome out = h.run([&] { Evaluation(h.ctx).run(); });
  ASSERT_TRUE(out.ended);
  EXPECT_NEAR(h.seconds(), 10 + 91 * 65536.0 / 1193180.0, 0.06);
}

}  // namespace
}  // namespace dozovu::testkit
