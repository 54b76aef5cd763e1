#include "widgets/frames.h"

#include <gtest/gtest.h>

#include "run/countdown.h"
#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

// Fills the cells with 'x' so that untouched cells can be told apart (all
// but column 80 of rows 24 and 25, which cannot be written without a scroll).
void fill(Harness& h) {
  for (int r = 1; r <= 25; ++r) {
    h.console.placeCursor(r, 1);
    h.console.writeText(std::string(r >= 24 ? 79 : 80, 'x'));
  }
}

TEST(FramesTest, ScreenFrameCells) {
  Harness h;
  fill(h);
  drawScreenFrame(h.ctx);
  EXPECT_EQ(h.row(1), "+" + std::string(77, '=') + "+x");
  for (int r = 2; r <= 22; ++r) EXPECT_EQ(h.row(r), "|" + std::string(77, 'x') + "|x") << r;
  EXPECT_EQ(h.row(23), "+" + std::string(77, '=') + "+x");
  EXPECT_EQ(h.row(24), std::string(79, 'x') + " ");
  EXPECT_EQ(h.row(25), std::string(79, 'x') + " ");
  EXPECT_EQ(h.ch(1, 1), 201);
  EXPECT_EQ(h.ch(1, 79), 187);
  EXPECT_EQ(h.ch(23, 1), 200);
  EXPECT_EQ(h.ch(23, 79), 188);
  EXPECT_EQ(h.state.busy, 0);
}

TEST(FramesTest, AnswerBoxes) {
  struct Case {
    const char* name;
    void (*draw)(Context&);
    int row;
    std::string above, answerRow, below;  // columns 30..56
  };
  const Case cases[] = {
      {"series", drawSeriesAnswerBox, 15, "xxxxxxxx+======+xxxxxxxxxxx",
       "xxxxxxxx|x     |         xx", "xxxxxxxx+======+xxxxxxxxxxx"},
      {"letter", drawLetterAnswerBox, 15, "xxxxx+===+xxxxxxxxxxxxxxxxx",
       "xxxx |   |            xxxxx", "xxxxx+===+xxxxxxxxxxxxxxxxx"},
      {"problem", drawProblemAnswerBox, 21, "xxxxx+=========+xxxxxxxxxxx",
       "xxxxx|         |        xxx", "xxxxx+=========+xxxxxxxxxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    fill(h);
    c.draw(h.ctx);
    EXPECT_EQ(h.cells(c.row - 1, 30, 56), c.above);
    EXPECT_EQ(h.cells(c.row, 30, 56), c.answerRow);
    EXPECT_EQ(h.cells(c.row + 1, 30, 56), c.below);
    EXPECT_EQ(h.cells(c.row, 1, 29), std::string(29, 'x'));
    EXPECT_EQ(h.cells(c.row, 57, 80), std::string(24, 'x'));
  }
}

TEST(FramesTest, LongAnswerKeepsItsTailPastTheBlanking) {
  Harness h;
  h.console.placeCursor(15, 40);
  h.console.writeText("abcdefghijklmnopqrst");  // columns 40..59
  drawSeriesAnswerBox(h.ctx);
  EXPECT_EQ(h.cells(15, 55, 59), "pqrst");
}

TEST(FramesTest, ClearProblemTextTouchesOnlyItsBlock) {
  Harness h;
  fill(h);
  clearProblemText(h.ctx);
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE(r);
    std::string expected = h.row(r);
    if (r >= 9 && r <= 17) {
      EXPECT_EQ(h.cells(r, 1, 4), "xxxx");
      EXPECT_EQ(h.cells(r, 5, 72), std::string(68, ' '));
      EXPECT_EQ(h.cells(r, 73, 80), "xxxxxxxx");
    } else {
      EXPECT_EQ(h.cells(r, 1, 79), std::string(79, 'x'));
    }
  }
}

TEST(FramesTest, BusyWhileDrawingAndTheClockWaits) {
  Harness h;
  fill(h);
  std::vector<int> busySeen;
  int ticks = 0;
  h.clock.armTick(1, [&] {
    busySeen.push_back(h.state.busy);
    ++ticks;
  });
  // Make a tick pending before the frame: it is delivered at the frame's first safe point.
  h.input.wait(h.clock.timeOfTick(18));
  drawScreenFrame(h.ctx);
  ASSERT_EQ(busySeen.size(), 1u);
  EXPECT_EQ(busySeen[0], 1);
  EXPECT_EQ(h.state.busy, 0);
}

TEST(FramesTest, CountdownDuringAFrameOnlyCounts) {
  Harness h;
  Countdown countdown(h.ctx);
  h.clock.armTick(1, [&] { countdown.onTick(); });
  h.input.wait(h.clock.timeOfTick(18));
  drawFrame(h.ctx, 10, 5, 20, 5);
  EXPECT_EQ(h.cells(1, 1, 30), std::string(30, ' ')) << "no clock while busy";
  EXPECT_EQ(h.state.secondsLeft, 58) << "but the second was counted";
  h.input.wait(h.clock.timeOfTick(36));
  h.clock.safePoint();
  EXPECT_EQ(h.cells(1, 5, 26), "Zbyva casu:  39  :  58");
}

// A line written off the screen names the line that asked for it, not the
// helper that placed the cursor (this file has no number, so file 0).
TEST(FramesTest, LineOffTheScreenIsReportedAtItsCaller) {
  Harness h;
  int line = 0;
  try {
    line = __LINE__ + 1;
    h.ctx.writeLineAt(26, 1, "x");
    FAIL() << "no RangeError";
  } catch (const RangeError& e) {
    EXPECT_EQ(e.site, line);
  }
}

}  // namespace
}  // namespace dozovu::testkit
