/*
 * Runs ChoiceList::choose on the harness and checks what it draws, which entry it leaves selected
 * and which keys it takes. The selection lives in the shared state, not in a return value: a test
 * sets it before the call, the list opens on it, and the entry accepted with Enter is found there
 * afterwards. The screen is checked as well, since the highlighted entry has to agree with that
 * number. The last tests cover the observer that hears where a list was opened, and the clock that
 * keeps ticking while the list waits.
 */
#include "widgets/choice_list.h"

#include <gtest/gtest.h>

#include "run/countdown.h"
#include "testkit/harness.h"
#include "widgets/widget_observer.h"

namespace dozovu::testkit {
namespace {

// Each entry is padded to five characters, the width passed to choose, so that whole rows can be
// compared.
const std::vector<std::string> kFive = {"one  ", "two  ", "three", "four ", "five "};

// The entry drawn highlighted (light grey on black) at column `left`.
int highlighted(const Harness& h, int left, int top, int count) {
  int found = 0;
  for (int i = 1; i <= count; ++i) {
    if (h.attr(top + i - 1, left) == 0x07) {
      EXPECT_EQ(found, 0) << "two highlighted entries";
      found = i;
    }
  }
  // Stays 0 when nothing is highlighted. Entries count from 1, so a caller's comparison then
  // fails.
  return found;
}

TEST(ChoiceListTest, FrameEntriesAndColours) {
  Harness h;
  h.platform.keys("\r");
  // The frame lies one cell outside the entries: they take columns 20 to 24 and rows 12 to 16, so
  // the border is at columns 19 and 25 and rows 11 and 17.
  ChoiceList(h.ctx).choose(20, 12, 5, kFive);
  EXPECT_EQ(h.cells(11, 19, 25), "+=====+");
  EXPECT_EQ(h.cells(12, 19, 25), "|one  |");
  EXPECT_EQ(h.cells(16, 19, 25), "|five |");
  EXPECT_EQ(h.cells(17, 19, 25), "+=====+");
  // cells() shows all four corners as the same plus sign, so the raw codes are needed to tell one
  // corner from another.
  EXPECT_EQ(h.ch(11, 19), 201);
  EXPECT_EQ(h.ch(11, 25), 187);
  EXPECT_EQ(h.ch(17, 19), 200);
  EXPECT_EQ(h.ch(17, 25), 188);
  EXPECT_EQ(h.attr(11, 19), 0x70);
  EXPECT_EQ(h.attr(13, 20), 0x70);
  EXPECT_EQ(h.attr(12, 20), 0x07) << "entry 1 highlighted on the first list";
  EXPECT_EQ(h.cells(18, 19, 25), "       ") << "nothing below the frame";
  EXPECT_EQ(h.state.selection, 1);
  EXPECT_EQ(h.state.busy, 0);
  // The console's colour must be back to light grey on black, or text written after the list would
  // take the list's colours.
  EXPECT_EQ(h.console.screen().attr, 0x07);
}

TEST(ChoiceListTest, Keys) {
  struct Case {
    const char* name;
    int start;
    std::vector<ScriptKey> keys;
    int result;
  };
  const Key enter = Key::kEnter;
  // A selection carried over from a longer list is first cut to the last entry and then moved: 7
  // with Up becomes 5, then 4, and 6 with Down becomes 5, then wraps to 1. The letters H and P are
  // among the ignored keys because their codes, 72 and 80, are also the scan codes of Up and Down;
  // a list that mixed up characters and extended keys would move on them.
  const Case cases[] = {
      {"Enter at once", 3, {enter}, 3},
      {"0 counts as 1", 0, {enter}, 1},
      {"Up from 3", 3, {kUp, enter}, 2},
      {"Down from 3", 3, {kDown, enter}, 4},
      {"Up from 1 wraps", 1, {kUp, enter}, 5},
      {"Down from 5 wraps", 5, {kDown, enter}, 1},
      {"Home", 4, {kHome, enter}, 1},
      {"End", 2, {kEnd, enter}, 5},
      {"other keys do nothing",
       2,
       {kLeft, Key::extended(scan::kRight), Key::extended(scan::kPgUp), Key::extended(scan::kPgDn),
        kF1, "a", "7", " ", "\x1b", "\t", "\x08", "\n", "H", "P", enter},
       2},
      {"carried 6 opens on the last", 6, {enter}, 5},
      {"carried 7, Up", 7, {kUp, enter}, 4},
      {"carried 6, Down wraps", 6, {kDown, enter}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.state.selection = c.start;
    // The loop variable is a Key, so each ScriptKey is converted before it is queued.
    for (Key k : c.keys) h.platform.key(k);
    Outcome out = h.run([&] { ChoiceList(h.ctx).choose(30, 15, 5, kFive); });
    EXPECT_FALSE(out.stuck);
    EXPECT_EQ(h.state.selection, c.result);
    EXPECT_EQ(highlighted(h, 30, 15, 5), c.result);
    // Ignored keys are still consumed, so none is left over for whatever reads next.
    EXPECT_EQ(h.platform.keysLeft(), 0u);
  }
}

TEST(ChoiceListTest, RedrawsEveryEntryAfterEachKey) {
  Harness h;
  h.platform.keys("a");
  Outcome out = h.run([&] { ChoiceList(h.ctx).choose(30, 15, 5, kFive); });
  ASSERT_TRUE(out.stuck);
  // Scribble over an entry: the next key draws it again.
  h.console.placeCursor(17, 30);
  h.console.writeText("?????");
  h.platform.keys("\r");
  h.run([&] { ChoiceList(h.ctx).choose(30, 15, 5, kFive); });
  EXPECT_EQ(h.cells(17, 30, 34), "three");
}

TEST(ChoiceListTest, Bounds) {
  struct Case {
    const char* name;
    int left, top, width, count;
    bool shown;
  };
  // The limits apply to the frame, not to the entries. The right border is at left + width, so 70
  // + 8 = 78 is shown and 71 + 8 = 79 is not; the bottom border is at top + count, so 20 + 3 = 23
  // is shown and 21 + 3 = 24 is not. On the left and at the top, 2 is the least that leaves a cell
  // for the border.
  const Case cases[] = {
      {"left 2", 2, 5, 5, 3, true},      {"left 1", 1, 5, 5, 3, false},
      {"top 2", 10, 2, 5, 3, true},      {"top 1", 10, 1, 5, 3, false},
      {"right 78", 70, 5, 8, 3, true},   {"right 79", 71, 5, 8, 3, false},
      {"bottom 23", 10, 20, 5, 3, true}, {"bottom 24", 10, 21, 5, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    // Within the three entries, so it is not cut down and must come out as 2 whether the list was
    // shown or not.
    h.state.selection = 2;
    h.platform.keys("\r");
    std::vector<std::string> entries(static_cast<std::size_t>(c.count), std::string(c.width, 'e'));
    h.run([&] { ChoiceList(h.ctx).choose(c.left, c.top, c.width, entries); });
    // Looks at the frame's upper left corner. Where left or top is 1 that cell would be off the
    // screen, so the probe stays at 1.
    bool drawn = h.ch(c.top - (c.top > 1 ? 1 : 0), c.left - (c.left > 1 ? 1 : 0)) != ' ';
    EXPECT_EQ(drawn, c.shown);
    EXPECT_EQ(h.platform.keysLeft(), c.shown ? 0u : 1u) << "no key taken when not shown";
    EXPECT_EQ(h.state.selection, 2);
    EXPECT_EQ(h.state.busy, 0);
  }
}

TEST(ChoiceListTest, ProverbListCorners) {
  Harness h;
  h.platform.keys("\r");
  // Ten entries of 38 characters from column 20 and row 12 put the right border at 20 + 38 = 58
  // and the bottom border at 12 + 10 = 22.
  std::vector<std::string> entries(10, std::string(38, 'p'));
  ChoiceList(h.ctx).choose(20, 12, 38, entries);
  EXPECT_EQ(h.ch(11, 19), 201);
  EXPECT_EQ(h.ch(11, 58), 187);
  EXPECT_EQ(h.ch(22, 19), 200);
  EXPECT_EQ(h.ch(22, 58), 188);
}

// Where a mirror of the screen finds the list it is told of: the page turns
// a tap at a cell into the entry under it, so the place must be the one
// drawn, the selection the one highlighted.
TEST(ChoiceListTest, TellsWhereTheListIsDrawn) {
  struct Heard : WidgetObserver {
    std::vector<int> place;  // left, top, width, count, selected
    void listOpened(int left, int top, int width, const std::vector<std::string>& entries,
                    int selected) override {
      place = {left, top, width, static_cast<int>(entries.size()), selected};
    }
  };
  struct Case {
    int left, top, width, carried;
  };
  // The carried values cover 0, which opens on entry 1, one in range, and 9, which is cut to 5.
  // The place 2, 2 puts the frame's corner in the first cell of the screen.
  const Case kCases[] = {{20, 12, 5, 0}, {2, 2, 5, 3}, {72, 17, 5, 9}};
  for (const Case& c : kCases) {
    // Column and row in one number: 20 and 12 are traced as 2012.
    SCOPED_TRACE(c.left * 100 + c.top);
    Harness h;
    Heard heard;
    // Set before choose, which tells the observer as the list opens.
    h.ctx.widgets = &heard;
    h.state.selection = c.carried;
    h.platform.keys("\r");
    ChoiceList(h.ctx).choose(c.left, c.top, c.width, kFive);
    // The vector is still empty if the observer was not called, so this must stop the test before
    // the elements are read.
    ASSERT_EQ(heard.place.size(), 5u);
    EXPECT_EQ(heard.place[0], c.left);
    EXPECT_EQ(heard.place[1], c.top);
    EXPECT_EQ(heard.place[2], c.width);
    EXPECT_EQ(heard.place[3], 5);
    const int selected = heard.place[4];
    EXPECT_EQ(highlighted(h, c.left, c.top, 5), selected) << "the entry told is the one drawn";
    EXPECT_EQ(h.ch(c.top - 1, c.left - 1), 201) << "the frame's corner just outside entry 1";
    EXPECT_EQ(h.ch(c.top + 4, c.left + c.width), 186) << "the right side beside entry 5";
  }
}

TEST(ChoiceListTest, ClockRunsWhileTheListWaits) {
  Harness h;
  Countdown countdown(h.ctx);
  h.clock.armTick(1, [&] { countdown.onTick(); });
  // In 3.5 seconds the clock ticks three times and draws 59, 58 and 57. The state is one step
  // ahead of the display and already holds 56.
  h.platform.after(3.5).keys("\r");
  ChoiceList(h.ctx).choose(30, 15, 5, kFive);
  EXPECT_EQ(h.cells(1, 5, 26), "Zbyva casu:  39  :  57");
  EXPECT_EQ(h.state.secondsLeft, 56);
  EXPECT_LE(h.platform.waits(), 6) << "the wait sleeps between ticks";
}

}  // namespace
}  // namespace dozovu::testkit
