/*
 * Checks how a 25-row model screen is laid onto a terminal of a given size. fitOf picks a Fit from
 * the size and from whether row 24 is blank. That Fit then decides where terminalRowOf puts a
 * model row, where endCursorOf leaves the cursor and which cells markCells may write. showsBlank
 * and fullwidthTitle are checked apart from it, by cell and by terminal type. The tests build
 * their own Screens and share no state.
 */
#include "console/terminal_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace dozovu {
namespace {

TEST(TerminalFitTest, FitBySize) {
  // row24Blank tips the result at 24 lines and 80 columns: true gives kWithoutRow24, false gives
  // kTooSmall. With 25 lines it makes no difference.
  struct Case {
    int lines;
    int columns;
    bool row24Blank;
    Fit fit;
  };
  const Case cases[] = {
      // Room for all 25 rows.
      {25, 80, true, Fit::kWhole},
      {25, 80, false, Fit::kWhole},
      {50, 132, false, Fit::kWhole},
      // The usual 80x24: row 24 is left out while it shows nothing.
      {24, 80, true, Fit::kWithoutRow24},
      {24, 200, true, Fit::kWithoutRow24},
      {24, 80, false, Fit::kTooSmall},
      // Too small either way.
      {23, 80, true, Fit::kTooSmall},
      {25, 79, true, Fit::kTooSmall},
      {24, 79, true, Fit::kTooSmall},
      {0, 0, true, Fit::kTooSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.lines) +
                 (c.row24Blank ? ", row 24 blank" : ", row 24 holds text"));
    EXPECT_EQ(fitOf(c.lines, c.columns, c.row24Blank), c.fit);
  }
}

TEST(TerminalFitTest, TerminalRowOfEachModelRow) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(terminalRowOf(row, Fit::kWhole), row);
    // Without row 24, model rows 1 to 23 keep their place, row 24 gives 0 for not shown, and row
    // 25 moves up to terminal row 24.
    int expected = row <= 23 ? row : row == 24 ? 0 : 24;
    EXPECT_EQ(terminalRowOf(row, Fit::kWithoutRow24), expected);
  }
  // Rows outside the model give 0 as well, the same value as a row that is left out.
  EXPECT_EQ(terminalRowOf(0, Fit::kWhole), 0);
  EXPECT_EQ(terminalRowOf(26, Fit::kWhole), 0);
}

TEST(TerminalFitTest, WhatShowsNothing) {
  struct Case {
    const char* name;
    Cell cell;
    bool blank;
  };
  // The character code and the background decide, not what the eye could see: blue on black is
  // still blank, a light background shows, and a black letter on black counts as text.
  const Case cases[] = {
      {"blank", {' ', 0x07}, true},
      {"NUL", {0, 0x07}, true},
      {"no-break space", {255, 0x07}, true},
      {"blank in blue on black", {' ', 0x01}, true},
      {"blank on light grey (a highlight)", {' ', 0x70}, false},
      {"letter", {'a', 0x07}, false},
      {"black letter on black", {'a', 0x00}, false},
      {"frame piece", {205, 0x07}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(showsBlank(c.cell), c.blank);
  }
}

TEST(TerminalFitTest, EndCursorBelowTheLastRowThatShowsSomething) {
  struct Case {
    const char* name;
    int textRow;  // 0: an empty screen
    Fit fit;
    int lines;
    EndCursor cursor;
  };
  // The cursor goes one row below the last text shown. Its second value is true where the text
  // fills the terminal's last row and nothing is left below: row 25 of 25 gives {25, true}, row 25
  // of 40 gives {26, false}. Text on a row that is not shown counts as none, hence {1, false}.
  const Case cases[] = {
      {"empty screen", 0, Fit::kWhole, 25, {1, false}},
      {"text on row 10 (the quit path)", 10, Fit::kWhole, 25, {11, false}},
      {"frame down to row 23", 23, Fit::kWhole, 25, {24, false}},
      {"text on row 24", 24, Fit::kWhole, 25, {25, false}},
      {"text on row 25, the terminal's last", 25, Fit::kWhole, 25, {25, true}},
      {"text on row 25 of a taller terminal", 25, Fit::kWhole, 40, {26, false}},
      {"80x24, row 23", 23, Fit::kWithoutRow24, 24, {24, false}},
      {"80x24, row 24 is not shown", 24, Fit::kWithoutRow24, 24, {1, false}},
      {"80x24, row 25 on the last row", 25, Fit::kWithoutRow24, 24, {24, true}},
      {"too small, the row is cut off", 20, Fit::kTooSmall, 10, {1, false}},
      {"too small, text on the last row", 10, Fit::kTooSmall, 10, {10, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    if (c.textRow > 0) s.at(c.textRow, 40).ch = 'x';
    EXPECT_EQ(endCursorOf(s, c.fit, c.lines), c.cursor);
  }
}

TEST(TerminalFitTest, EndCursorCountsOnlyTheScreensWidth) {
  Screen s;
  s.width = 40;
  s.at(12, 60).ch = 'x';  // beyond the 40 columns: not shown
  s.at(5, 40).ch = 'y';
  // The x on row 12 would give 13. The y stands in column 40, the last that counts, so the result
  // is 5 + 1 = 6.
  EXPECT_EQ(endCursorOf(s, Fit::kWhole, 25), (EndCursor{6, false}));
}

// A rehearsal's mark: at the right end of row 24, or of row 25 where the
// terminal has no row 24, and never over a cell that shows something.
TEST(TerminalFitTest, TheMarkStandsWhereTheTestWritesNothing) {
  auto blankScreen = [](int width) {
    Screen s;
    s.width = width;
    for (auto& row : s.cells) row.fill(Cell{' ', 0x07});
    return s;
  };
  auto xs = [](const std::vector<MarkCell>& cells) {
    std::string out;
    for (const MarkCell& c : cells)
      out += std::to_string(c.y) + ":" + std::to_string(c.x) + c.ch + " ";
    return out;
  };
  const Screen blank = blankScreen(80);
  // y and x count from 0, so 23:79 is column 80 of the 24th terminal row, and the mark ends there.
  EXPECT_EQ(xs(markCells(blank, Fit::kWhole, "AB")), "23:78A 23:79B ");
  EXPECT_EQ(xs(markCells(blank, Fit::kWithoutRow24, "AB")), "23:78A 23:79B ")
      << "row 25, shown on 24";
  EXPECT_TRUE(markCells(blank, Fit::kTooSmall, "AB").empty());
  EXPECT_TRUE(markCells(blank, Fit::kWhole, "").empty());
  Screen written = blank;
  written.at(24, 80) = Cell{'x', 0x07};  // text of the program's own
  written.at(25, 79) = Cell{' ', 0x70};  // a blank on a light background shows
  // ABC would take x 77 to 79. Cell (24, 80) is x 79 and holds text, so C is dropped and the
  // others do not move.
  EXPECT_EQ(xs(markCells(written, Fit::kWhole, "ABC")), "23:77A 23:78B ");
  // Here model row 25 is the one shown on terminal row 24. Its column 79 is x 78, so B is dropped
  // from the middle.
  EXPECT_EQ(xs(markCells(written, Fit::kWithoutRow24, "ABC")), "23:77A 23:79C ");
  // At 40 columns two terminal columns show one cell.
  Screen title = blankScreen(40);
  title.at(24, 40) = Cell{'x', 0x07};
  // Cell 40 covers x 78 and 79, so one written cell costs both C and D.
  EXPECT_EQ(xs(markCells(title, Fit::kWhole, "ABCD")), "23:76A 23:77B ");
}

TEST(TerminalFitTest, TitleFormByTerminalType) {
  struct Case {
    const char* term;
    bool utf8;
    bool fullwidth;
  };
  // Fullwidth needs UTF-8 and a type that does not begin with linux. In xterm-linux the word
  // stands at the end and does not count.
  const Case cases[] = {
      // Emulators with fullwidth fonts.
      {"xterm", true, true},
      {"xterm-256color", true, true},
      {"vte-256color", true, true},
      {"tmux-256color", true, true},
      {"screen", true, true},
      {"rxvt-unicode-256color", true, true},
      // The Linux console and its variants.
      {"linux", true, false},
      {"linux-16color", true, false},
      {"linux-m", true, false},
      {"linux-vt", true, false},
      // Not a prefix match elsewhere.
      {"xterm-linux", true, true},
      // No UTF-8 locale: never fullwidth.
      {"xterm-256color", false, false},
      {"linux", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.utf8 ? " in UTF-8" : " without UTF-8"));
    EXPECT_EQ(fullwidthTitle(c.term, c.utf8), c.fullwidth);
  }
}

}  // namespace
}  // namespace dozovu
