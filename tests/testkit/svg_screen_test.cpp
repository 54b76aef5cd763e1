#include "testkit/svg_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace dozovu::tools {
namespace {

void put(Screen& s, int row, int column, std::string_view bytes, std::uint8_t attr = 7) {
  for (char b : bytes) s.at(row, column++) = Cell{static_cast<std::uint8_t>(b), attr};
}

TEST(SvgScreenTest, EachByteShowsAsItsGlyph) {
  struct Case {
    std::uint8_t byte;
    const char* shown;  // UTF-8; nullptr: no ink, no text element
  };
  const Case cases[] = {
      {201, "\u2554"}, {205, "\u2550"}, {186, "\u2551"}, {176, "\u2591"},
      {27, "\u2190"},  {1, "\u263A"},   {127, "\u2302"}, {'A', "A"},
      {'~', "~"},      {0, nullptr},    {' ', nullptr},  {255, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    Screen s;
    s.at(3, 5) = Cell{c.byte, 7};
    const std::string svg = screenSvg(s, "");
    if (c.shown == nullptr) {
      EXPECT_EQ(svg.find("<text"), std::string::npos) << svg;
    } else {
      EXPECT_NE(svg.find(std::string(">") + c.shown + "</text>"), std::string::npos) << svg;
    }
  }
}

TEST(SvgScreenTest, TextIsEscapedAndBoxesAreUnicode) {
  Screen s;
  put(s, 1, 1, "a<b&c>\"d'");
  put(s, 2, 1, "\xC9\xCD\xBB");
  put(s, 3, 1, "\xBA \xBA");
  const std::string svg = screenSvg(s, "T<&>");
  EXPECT_NE(svg.find("<title>T&lt;&amp;&gt;</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">a&lt;b&amp;c&gt;&quot;d&apos;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">\u2554\u2550\u2557</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">\u2551 \u2551</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("xml:space=\"preserve\""), std::string::npos);
}

TEST(SvgScreenTest, CursorUnderlineOnlyWhenVisible) {
  Screen s;
  put(s, 3, 4, "x", 0x0E);
  s.row = 3;
  s.column = 4;
  const std::string cursor = "<rect x=\"30\" y=\"57\" width=\"10\" height=\"3\" fill=\"#FFFF55\"/>";
  s.cursorVisible = true;
  EXPECT_NE(screenSvg(s, "").find(cursor), std::string::npos) << screenSvg(s, "");
  s.cursorVisible = false;
  EXPECT_EQ(screenSvg(s, "").find(cursor), std::string::npos);
}

}  // namespace
}  // namespace dozovu::tools
