/*
 * Drives a text console through a harness with a simulated platform and clock, then reads back
 * cells, attributes, cursor, tones and exit status. The first tests cover where text lands: moving
 * down, wrapping, scrolling, control codes and colours. The later ones cover how a run ends: a
 * range error, an error stop, a break key or an orderly end, each run through the harness so that
 * its outcome can be examined. Time is virtual, so waits and tones can be checked to fractions of
 * a millisecond. Each case in a table gets a new harness, so no screen state carries over.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>

#include "console/error_stop.h"
#include "console/program_end.h"
#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

// Both numbers count from 1, as placeCursor takes them.
struct Pos {
  int row;
  int column;
};

Pos cursor(const Harness& h) {
  return {h.console.screen().row, h.console.screen().column};
}

// A text that does not fit in the rest of the row moves down whole instead of being split. Ten
// bytes at column 71 end at 71 + 10 - 1 = 80 and stay; at 72 they would end at 81, so they start
// at row 6, column 1. Filling column 80 wraps the cursor at once, which is why the first case ends
// at {6, 1}.
TEST(TextConsoleTest, FitRuleAndWrap) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int firstRow;  // where the text starts
    int firstColumn;
    Pos after;
  };
  const Case cases[] = {
      {"10 bytes at 71 end in 80", 71, "abcdefghij", 5, 71, {6, 1}},
      {"10 bytes at 72 move down", 72, "abcdefghij", 6, 1, {6, 11}},
      {"' 100 ' at 76 fits", 76, " 100 ", 5, 76, {6, 1}},
      {"' 100 ' at 77 moves down", 77, " 100 ", 6, 1, {6, 6}},
      {"one byte at 80 fits", 80, "x", 5, 80, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.console.placeCursor(5, c.column);
    h.console.writeText(c.text);
    // Columns count from 1 but substr counts from 0, hence the subtraction.
    EXPECT_EQ(h.rawRow(c.firstRow).substr(c.firstColumn - 1, c.text.size()), c.text);
    EXPECT_EQ(cursor(h).row, c.after.row);
    EXPECT_EQ(cursor(h).column, c.after.column);
  }
}

// The number is written as " 100 ", five bytes. From column 77 it would need column 81, so the
// whole text goes to row 4 and row 3 stays blank there, without even the leading blank left
// behind.
TEST(TextConsoleTest, NumberTextCountsItsBlanksForTheFitRule) {
  Harness h;
  h.console.placeCursor(3, 77);
  h.console.writeNumber(100);
  EXPECT_EQ(h.cells(4, 1, 5), " 100 ");
  EXPECT_EQ(h.cells(3, 77, 80), "    ");
}

// Rows 1 to 24 scroll and row 25 stands apart. Ending a line on row 23 just moves to 24; on 24 or
// 25 it scrolls the upper rows by one and leaves the cursor at row 24, column 1.
TEST(TextConsoleTest, LineEndOnRows23To25) {
  struct Case {
    int row;
    bool scrolls;
  };
  for (const Case& c : {Case{23, false}, Case{24, true}, Case{25, true}}) {
    SCOPED_TRACE(c.row);
    Harness h;
    for (int r = 1; r <= 25; ++r) {
      h.console.placeCursor(r, 1);
      h.console.writeText("row" + std::to_string(r));
    }
    // The colours change after the rows are written, so that the row brought in by the scroll can
    // be told from the old ones: foreground 7 on background 1 is 0x17.
    h.console.setColors(7, 1);
    h.console.placeCursor(c.row, 10);
    h.console.endLine();
    if (!c.scrolls) {
      EXPECT_EQ(cursor(h).row, 24);
      EXPECT_EQ(h.cells(1, 1, 4), "row1");
      continue;
    }
    EXPECT_EQ(cursor(h).row, 24);
    EXPECT_EQ(cursor(h).column, 1);
    EXPECT_EQ(h.cells(1, 1, 4), "row2");
    EXPECT_EQ(h.cells(23, 1, 5), "row24");
    EXPECT_EQ(h.cells(24, 1, 5), "     ");
    EXPECT_EQ(h.attr(24, 1), 0x17) << "the new row takes the current attribute";
    EXPECT_EQ(h.cells(25, 1, 5), "row25") << "row 25 never scrolls";
  }
}

TEST(TextConsoleTest, WrapOnRow25ScrollsAndKeepsRow25) {
  Harness h;
  h.console.placeCursor(25, 1);
  h.console.writeText("bottom");
  h.console.placeCursor(2, 1);
  h.console.writeText("second");
  h.console.placeCursor(25, 79);
  // Two bytes at 79 end exactly at 80, so they stay on row 25. The wrap after them scrolls rows 1
  // to 24, which carries "second" from row 2 to row 1, and puts the cursor on row 24.
  h.console.writeText("ab");  // fits, then wraps
  EXPECT_EQ(h.cells(25, 1, 6), "bottom");
  EXPECT_EQ(h.cells(25, 79, 80), "ab");
  EXPECT_EQ(h.cells(1, 1, 6), "second");
  EXPECT_EQ(cursor(h).row, 24);
}

// Tab stops are eight columns apart, at 1, 9, 17 and so on, so a tab from 12 goes to 17; from 80
// there is no stop left and it wraps. Left crosses to column 80 of the row above but stops at
// home. Up stops at row 1, and down does not move from row 24 or 25. Codes without a movement of
// their own, such as backspace and escape, take up one cell.
TEST(TextConsoleTest, ControlCodes) {
  struct Case {
    const char* name;
    Pos start;
    std::string text;
    Pos after;
  };
  const Case cases[] = {
      {"tab from 1", {5, 1}, "\t", {5, 9}},
      {"tab from 9", {5, 9}, "\t", {5, 17}},
      {"tab from 12", {5, 12}, "\t", {5, 17}},
      {"tab at 80 wraps", {5, 80}, "\t", {6, 1}},
      {"line feed", {5, 7}, "\n", {6, 1}},
      {"carriage return", {5, 7}, "\r", {6, 1}},
      {"home", {5, 7}, "\x0b", {1, 1}},
      {"right", {5, 7}, "\x1c", {5, 8}},
      {"left", {5, 7}, "\x1d", {5, 6}},
      {"left from column 1", {5, 1}, "\x1d", {4, 80}},
      {"left at home", {1, 1}, "\x1d", {1, 1}},
      {"up", {5, 7}, "\x1e", {4, 7}},
      {"up on row 1", {1, 7}, "\x1e", {1, 7}},
      {"down", {5, 7}, "\x1f", {6, 7}},
      {"down on row 24", {24, 7}, "\x1f", {24, 7}},
      {"down on row 25", {25, 7}, "\x1f", {25, 7}},
      {"backspace is a glyph", {5, 7}, "\x08", {5, 8}},
      {"escape is a glyph", {5, 7}, "\x1b", {5, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.console.placeCursor(c.start.row, c.start.column);
    h.console.writeText(c.text);
    EXPECT_EQ(cursor(h).row, c.after.row);
    EXPECT_EQ(cursor(h).column, c.after.column);
  }
}

// A tab writes blanks over the cells it passes: from column 1 it clears 1 to 8, leaving the last
// two of the ten x's. A form feed clears all rows, row 25 included, in the current attribute and
// puts the cursor at home.
TEST(TextConsoleTest, TabBlanksAndFormFeedClears) {
  Harness h;
  h.console.placeCursor(5, 1);
  h.console.writeText("xxxxxxxxxx");
  h.console.placeCursor(5, 1);
  h.console.writeText("\t");
  EXPECT_EQ(h.cells(5, 1, 10), "        xx");

  h.console.setColors(0, 7);
  h.console.writeText("\x0c");
  EXPECT_EQ(h.cells(5, 1, 10), "          ");
  EXPECT_EQ(h.attr(25, 80), 0x70);
  EXPECT_EQ(cursor(h).row, 1);
  EXPECT_EQ(cursor(h).column, 1);
}

TEST(TextConsoleTest, BellStartsAToneWithoutChangingCells) {
  Harness h;
  h.console.placeCursor(5, 5);
  h.console.writeText("\x07\x07");
  EXPECT_EQ(h.platform.bells().size(), 1u) << "the second tone waits behind the first";
  EXPECT_EQ(cursor(h).column, 5);
  EXPECT_EQ(h.cells(5, 5, 6), "  ");
  // Virtual time has to pass before the queued second tone starts; until then the platform has
  // seen one bell.
  h.clock.waitTonesDone();
  EXPECT_EQ(h.platform.bells().size(), 2u);
}

// The low four bits hold the foreground, the next three the background, and the top bit is
// blinking, asked for by adding 16 to the foreground. Foreground 20 on background 7 is thus 4 +
// 0x70 + 0x80 = 0xF4. A background above 7 loses its fourth bit, so 9 shows as 1.
TEST(TextConsoleTest, ColourAttributeBits) {
  struct Case {
    const char* name;
    std::function<void(TextConsole&)> set;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"light cyan on black",
       [](TextConsole& c) {
         c.setColors(7, 0);
         c.setForeground(11);
       },
       0x0B},
      {"blinking black on blue", [](TextConsole& c) { c.setColors(16, 1); }, 0x90},
      {"background 9 shows as 1", [](TextConsole& c) { c.setColors(7, 9); }, 0x17},
      {"foreground keeps background",
       [](TextConsole& c) {
         c.setColors(0, 7);
         c.setForeground(20);
       },
       0xF4},
      {"black on light grey", [](TextConsole& c) { c.setColors(0, 7); }, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    c.set(h.console);
    EXPECT_EQ(h.console.screen().attr, c.attr);
  }
}

TEST(TextConsoleTest, ClearScreenTakesTheCurrentBackground) {
  Harness h;
  h.console.setColors(0, 7);
  h.console.clearScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.attr(r, 40), 0x70) << r;
}

// Out-of-range arguments throw RangeError rather than being clamped. The column limit follows the
// current width, so 41 is refused once the width is 40.
TEST(TextConsoleTest, RangesThatStop) {
  struct Case {
    const char* name;
    std::function<void(TextConsole&)> call;
    bool stops;
  };
  const Case cases[] = {
      {"row 25 column 5", [](TextConsole& c) { c.placeCursor(25, 5); }, false},
      {"row 26", [](TextConsole& c) { c.placeCursor(26, 1); }, true},
      {"row 0", [](TextConsole& c) { c.placeCursor(0, 1); }, true},
      {"column 0", [](TextConsole& c) { c.placeCursor(1, 0); }, true},
      {"column 81", [](TextConsole& c) { c.placeCursor(21, 81); }, true},
      {"column 41 at width 40",
       [](TextConsole& c) {
         c.setWidth(40);
         c.placeCursor(1, 41);
       },
       true},
      {"foreground 31", [](TextConsole& c) { c.setColors(31, 15); }, false},
      {"foreground 32", [](TextConsole& c) { c.setColors(32, 0); }, true},
      {"foreground -1", [](TextConsole& c) { c.setForeground(-1); }, true},
      {"background 16", [](TextConsole& c) { c.setColors(7, 16); }, true},
      {"width 60", [](TextConsole& c) { c.setWidth(60); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    bool stopped = false;
    try {
      c.call(h.console);
    } catch (const RangeError&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, c.stops);
  }
}

TEST(TextConsoleTest, SetWidth) {
  Harness h;
  h.console.placeCursor(3, 3);
  h.console.writeText("keep");
  h.console.setWidth(80);
  EXPECT_EQ(h.cells(3, 3, 6), "keep") << "same width changes nothing";

  h.console.setColors(14, 1);
  // A real change of width clears the screen, resets the attribute to 7 and homes the cursor,
  // unlike the call with the same width above.
  h.console.setWidth(40);
  EXPECT_EQ(h.console.width(), 40);
  EXPECT_EQ(h.cells(3, 3, 6), "    ");
  EXPECT_EQ(h.console.screen().attr, 7);
  EXPECT_EQ(cursor(h).row, 1);

  // The width is 40 at this point, so asking for 80 needs a mode switch; with an unchanged width
  // the call would prove nothing.
  h.platform.setMonochrome(true);
  EXPECT_THROW(h.console.setWidth(80), RangeError) << "no mode switch on a monochrome display";
}

// The message starts on a new row even though the cursor stood at column 1 of row 10, and it uses
// attribute 7 instead of the colours set before. The run ends with status 3.
TEST(TextConsoleTest, ErrorStopLine) {
  Harness h;
  h.console.setColors(14, 1);
  h.console.placeCursor(10, 1);
  Outcome out = h.run([&] { h.console.stopWithError(5, 150042); });
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(h.cells(11, 1, 30), "Error 5  at pgm-ctr: 150042   ");
  EXPECT_EQ(h.attr(11, 1), 7);
  EXPECT_EQ(h.platform.reported(), "Error 5  at pgm-ctr: 150042 \n")
      << "the line is kept for after the end";
}

TEST(TextConsoleTest, RangeErrorInTheRunEndsWithTheErrorStop) {
  Harness h;
  int line = 0;
  Outcome out = h.run([&] {
    try {
      // This assignment must stay directly above the call, because the site in the error is the
      // line of the call that failed.
      line = __LINE__ + 1;
      h.console.placeCursor(26, 1);
    } catch (const RangeError& e) {
      h.console.stopWithError(5, e.site);
    }
  });
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(h.cells(2, 1, 21), "Error 5  at pgm-ctr: ");
  // The number starts at column 22, behind the 21 columns checked above; the end column follows
  // from its count of digits, so the test holds when the line number grows.
  EXPECT_EQ(h.cells(2, 22, 21 + std::to_string(line).size()), std::to_string(line));
}

// Asking whether a key waits does not consume it, so two questions in a row both say yes and "a"
// is still there to take.
TEST(TextConsoleTest, KeyHolder) {
  Harness h;
  h.platform.keys("ab");
  EXPECT_TRUE(h.console.keyWaiting());
  EXPECT_TRUE(h.console.keyWaiting());
  EXPECT_EQ(h.console.takeKey(), "a");
  EXPECT_EQ(h.console.takeKey(), "b");
  EXPECT_EQ(h.console.takeKey(), "") << "nothing pressed: empty at once";
  h.platform.key(kUp).key(kF1);
  // Special keys arrive as two bytes, the first of them NUL. The explicit length is needed, since
  // a C string would end at that NUL and compare as empty.
  EXPECT_EQ(h.console.takeKey(), std::string("\0\x48", 2));
  EXPECT_EQ(h.console.takeKey(), std::string("\0\x3b", 2));
}

// The polling bodies depend on the break being raised from inside the console call; virtual time
// reaches the break through the polling itself. The end time shows that a wait is cut short at the
// break instead of running its full length.
TEST(TextConsoleTest, BreakEndsTheProgramWhereverItWaits) {
  // The break comes `breakAt` seconds in, with two keys typed behind it.
  struct Case {
    const char* name;
    double breakAt;
    void (*body)(Harness&);
    double endsAt;  // virtual seconds
  };
  const Case cases[] = {
      {"polling keyWaiting", 1.0,
       [](Harness& h) {
         while (!h.console.keyWaiting()) {
         }
       },
       1.0},
      {"polling takeKey", 1.0,
       [](Harness& h) {
         while (h.console.takeKey().empty()) {
         }
       },
       1.0},
      {"a wait of 5 seconds", 1.0, [](Harness& h) { h.clock.waitSeconds(5); }, 1.0},
      {"a wait with the tick armed", 2.5,
       [](Harness& h) {
         h.clock.armTick(1, [] {});
         h.clock.waitSeconds(5);
       },
       2.5},
      // A tone plays to its end (0.2472 s); in the silence after it the
      // break is taken at once.
      {"beep, during the first tone", 0.1, [](Harness& h) { h.clock.beep(3); }, 0.2472},
      {"beep, in the silence", 0.3, [](Harness& h) { h.clock.beep(3); }, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.platform.after(c.breakAt).breakKey().keys("xy");
    Outcome out = h.run([&] { c.body(h); });
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, kExitBreak);
    EXPECT_NEAR(h.seconds(), c.endsAt, 0.0005);
    EXPECT_EQ(h.platform.keysLeft(), 0u) << "waiting keys are discarded";
  }
}

// The break is pending from the start, yet placing the cursor, setting colours, ending the line
// and writing blanks all complete. It is taken at writeText, before any of its bytes appear. Row 3
// ended gives row 4, and three blanks leave the cursor at column 4.
TEST(TextConsoleTest, BreakIsNotTakenInsideAStepThatWritesNoText) {
  Harness h;
  h.platform.breakKey().keys("xy");
  Outcome out = h.run([&] {
    h.console.placeCursor(3, 3);
    h.console.setColors(7, 0);
    h.console.endLine();
    h.console.writeSpaces(3);
    h.console.writeText("never");
  });
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, kExitBreak);
  EXPECT_EQ(h.console.screen().column, 4) << "the blanks were written";
  EXPECT_EQ(h.cells(4, 1, 8), "        ") << "the text was not";
  EXPECT_EQ(h.platform.keysLeft(), 0u) << "waiting keys are discarded";
}

// The way out switches back to 80 columns, and that change of width is what clears "title".
TEST(TextConsoleTest, BreakOnThe40ColumnScreenBlanksItOnTheWayOut) {
  Harness h;
  h.console.setWidth(40);
  h.console.writeText("title");
  h.platform.breakKey();
  Outcome out = h.run([&] { h.console.takeKey(); });
  EXPECT_EQ(out.status, kExitBreak);
  EXPECT_EQ(h.console.width(), 80);
  EXPECT_EQ(h.cells(1, 1, 5), "     ");
}

TEST(TextConsoleTest, EndProgramRestoresWidthAndShowsTheCursor) {
  Harness h;
  h.console.setWidth(40);
  h.console.writeText("x");
  Outcome out = h.run([&] { h.console.endProgram(); });
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(h.console.width(), 80);
  EXPECT_TRUE(h.console.screen().cursorVisible);
  EXPECT_EQ(h.platform.reported(), "") << "an orderly end leaves nothing for after it";
}

}  // namespace
}  // namespace dozovu::testkit
