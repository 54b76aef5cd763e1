#include "testkit/svg_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace dozovu::tools {
namespace {

void put(Screen& s, int row, int column, std::string_view bytes, std::uint8_t attr = 7) {
  for (char b : bytes) s.at(row, column++) = Cell{static_cast<std::uint8_t>(b), attr};
}

TEST(SvgScreenTest, Cp437Glyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t shown;
  };
  const Case cases[] = {{201, U'\u2554'}, {187, U'\u2557'}, {200, U'\u255A'}, {188, U'\u255D'},
                        {205, U'\u2550'}, {186, U'\u2551'}, {'A', U'A'},      {'~', U'~'},
                        {0, U' '},        {176, U'\u2591'}, {255, U'\u00A0'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437ToUnicode(c.byte), c.shown);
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
  const std::string cursor =
      "<rect x=\"30\" y=\"57\" width=\"10\" height=\"3\" fill=\"#FFFF55\"/>";
  s.cursorVisible = true;
  EXPECT_NE(screenSvg(s, "").find(cursor), std::string::npos) << screenSvg(s, "");
  s.cursorVisible = false;
  EXPECT_EQ(screenSvg(s, "").find(cursor), std::string::npos);
}

}  // namespace
}  // namespace dozovu::tools
