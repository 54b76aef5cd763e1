/*
 * Runs AnswerField::readAnswer against scripted keys and compares three things: the text it
 * returns, the text as keyed, and the cells on the screen. Keys are queued on the harness's
 * platform before the field starts, and h.run carries the call until it returns or the script runs
 * out. A script without Enter therefore ends with stuck set, which the cursor tests use to look at
 * the screen while the field is still waiting.
 */
#include "widgets/answer_field.h"

#include <gtest/gtest.h>

#include "run/countdown.h"
#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

struct Typed {
  std::string text;
  Outcome out;
};

Typed type(Harness& h, int row, int column, const std::vector<ScriptKey>& keys) {
  for (Key k : keys) h.platform.key(k);
  Typed t;
  t.out = h.run([&] { t.text = AnswerField(h.ctx).readAnswer(row, column); });
  return t;
}

TEST(AnswerFieldTest, Answers) {
  struct Case {
    const char* name;
    std::vector<ScriptKey> keys;
    std::string text;
    std::string screen;  // columns 40..47 of row 15
  };
  // Backspace clears the whole answer, not one character: 1, 2, Backspace, 7 gives "7". Ignored
  // keys leave no gap, so 4 and 2 stand side by side.
  const Case cases[] = {
      {"empty", {"\r"}, "", "        "},
      {"backspace discards all", {"1", "2", "\x08", "7", "\r"}, "7", "7       "},
      {"backspace with nothing typed", {"\x08", "5", "\r"}, "5", "5       "},
      {"case kept, blanks kept", {" ", "a", "B", " ", "\r"}, " aB ", " aB     "},
      {"extended keys ignored",
       {"4", kUp, kDown, kLeft, Key::extended(scan::kRight), kHome, kEnd,
        Key::extended(scan::kPgUp), Key::extended(scan::kPgDn), Key::extended(scan::kInsert),
        Key::extended(scan::kDelete), kF1, "2", "\r"},
       "42",
       "42      "},
      {"escape and tab are part of the text", {"a", "\x1b", "\t", "\r"}, "a\x1b\t", "a\x1b      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    Typed t = type(h, 15, 40, c.keys);
    EXPECT_FALSE(t.out.stuck);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(h.cells(15, 40, 47), c.screen);
  }
}

// A letter the screen lacks shows without its mark and is kept as keyed;
// the screen's own letters are keyed as they show; Backspace throws away
// what was keyed with the text; what passes column 80 is not kept either.
TEST(AnswerFieldTest, WhatWasKeyedBesideTheText) {
  const Key caronE = Key::typedAs('e', U'\u011b');  // ě
  const Key ringU = Key::typedAs('U', U'\u016e');   // Ů
  struct Case {
    const char* name;
    int column;
    std::vector<ScriptKey> keys;
    std::string text;
    std::string keyed;
    std::string screen;  // columns 45..52 of row 15
  };
  // Character 0x82 is the screen's own e acute, so it stays one byte in the text and becomes UTF-8
  // in keyed. In the last case the field starts at column 79 and has room for two characters, so
  // the third key is dropped from both strings.
  const Case cases[] = {
      {"e caron shown as e", 45, {"s", "v", caronE, "t", "\r"}, "svet", "svět", "svet    "},
      {"capital U ring", 45, {ringU, "\r"}, "U", "Ů", "U       "},
      {"the screen's e acute", 45, {Key::character(0x82), "\r"}, "\x82", "é", "\x82       "},
      {"backspace throws it away", 45, {caronE, "\x08", "x", "\r"}, "x", "x", "x       "},
      {"a control key keyed as it shows", 45, {"a", "\x1b", "\r"}, "a\x1b", "a←", "a\x1b      "},
      {"past column 80 nothing is kept", 79, {"a", "b", caronE, "\r"}, "ab", "ab", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    for (Key k : c.keys) h.platform.key(k);
    // Declared outside the lambda because keyed() is asked after the reading has ended.
    AnswerField field(h.ctx);
    std::string text;
    Outcome out = h.run([&] { text = field.readAnswer(15, c.column); });
    EXPECT_FALSE(out.stuck);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(field.keyed(), c.keyed);
    // The case at column 79 leaves this empty, since columns 45 to 52 do not show its answer.
    if (!c.screen.empty()) {
      EXPECT_EQ(h.cells(15, 45, 52), c.screen);
    }
  }
}

TEST(AnswerFieldTest, CursorShownWhileWaitingHiddenAfter) {
  Harness h;
  Typed t = type(h, 15, 40, {"a", "b"});
  ASSERT_TRUE(t.out.stuck);
  EXPECT_TRUE(h.console.screen().cursorVisible);
  EXPECT_EQ(h.console.screen().row, 15);
  // Two characters from column 40 leave the cursor at 42.
  EXPECT_EQ(h.console.screen().column, 42);
  h.platform.keys("\r");
  h.run([&] { AnswerField(h.ctx).readAnswer(15, 40); });
  EXPECT_FALSE(h.console.screen().cursorVisible);
  EXPECT_EQ(h.console.screen().column, 40) << "a second call starts at the same cell";
}

TEST(AnswerFieldTest, BackspaceBlanksExactlyWhatWasTyped) {
  Harness h;
  h.console.placeCursor(15, 38);
  h.console.writeText("xx.......yy");  // columns 38..48
  // Five letters fill columns 40 to 44, and Backspace blanks just those. The dots at 45 and 46 and
  // the text on both sides must survive.
  Typed t = type(h, 15, 40, {"a", "b", "c", "d", "e", "\x08", "\r"});
  EXPECT_EQ(t.text, "");
  EXPECT_EQ(h.cells(15, 38, 48), "xx     ..yy");
}

TEST(AnswerFieldTest, RowEndsAtColumn80) {
  Harness h;
  std::vector<ScriptKey> keys;
  // Fifty keys for 36 cells, 80 - 45 + 1, so 14 are dropped. The running alphabet would show a
  // lost or shifted character.
  for (int i = 0; i < 50; ++i)
    keys.push_back(Key::character(static_cast<std::uint8_t>('a' + i % 26)));
  keys.push_back("\r");
  Typed t = type(h, 15, 45, keys);
  ASSERT_EQ(t.text.size(), 36u) << "columns 45 to 80";
  EXPECT_EQ(h.cells(15, 45, 80), t.text);
  EXPECT_EQ(h.cells(16, 1, 10), std::string(10, ' ')) << "nothing spills onto the next row";
  EXPECT_EQ(h.console.screen().column, 80);
}

TEST(AnswerFieldTest, ControlCharactersAreObeyedAndKept) {
  Harness h;
  h.console.placeCursor(3, 3);
  h.console.writeText("old");
  // The form feed takes a place in the text and a column in the field, so z lands at 41, not at
  // 40.
  Typed t = type(h, 15, 40, {"\x0c", "z", "\r"});  // form feed clears the screen
  EXPECT_EQ(t.text, "\x0cz");
  EXPECT_EQ(h.cells(3, 3, 5), "   ");
  EXPECT_EQ(h.cells(15, 41, 41), "z") << "the next character goes to the working column";
}

TEST(AnswerFieldTest, CursorComesBackAfterTheClock) {
  Harness h;
  Countdown countdown(h.ctx);
  h.clock.armTick(1, [&] { countdown.onTick(); });
  // The script is queued here, so type() gets no keys. In 2.5 seconds two ticks redraw the clock
  // in row 1, and the cursor must return to column 41, after the 9.
  h.platform.keys("9").after(2.5).stop();
  Typed t = type(h, 15, 40, {});
  ASSERT_TRUE(t.out.stuck);
  EXPECT_EQ(h.cells(1, 5, 26), "Zbyva casu:  39  :  58");
  EXPECT_EQ(h.console.screen().row, 15);
  EXPECT_EQ(h.console.screen().column, 41);
}

}  // namespace
}  // namespace dozovu::testkit
