/*
 * Checks the SVG picture drawn from a text screen: which glyph each byte becomes, escaping,
 * colours, positions and the cursor bar. Cells are filled directly, the screen is rendered to a
 * string, and the tests search that string for exact elements. Positions are therefore compared as
 * text, and a change in number format or attribute order fails here too.
 */
#include "testkit/svg_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace dozovu::tools {
namespace {

// Writes one cell per byte from the given column on, without wrapping, so the bytes must fit in
// the row. The cast keeps codes above 127, such as 0xC9, from turning negative where char is
// signed.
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
    // A single cell is set and the rest of the screen stays as constructed, so in the cases
    // without ink the picture must hold no text element at all.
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
  // The title is escaped like the screen text, though it comes from the caller and not from the
  // cells.
  EXPECT_NE(svg.find("<title>T&lt;&amp;&gt;</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">a&lt;b&amp;c&gt;&quot;d&apos;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">\u2554\u2550\u2557</text>"), std::string::npos) << svg;
  // A blank splits the run: each piece is its own element at its own x.
  EXPECT_NE(svg.find("<text x=\"0\" y=\"53.85\" fill=\"#AAAAAA\">\u2551</text>"), std::string::npos)
      << svg;
  // Each column is 10 units wide and column 1 starts at 0, so the second bar, in column 3, stands
  // at x 20.
  EXPECT_NE(svg.find("<text x=\"20\" y=\"53.85\" fill=\"#AAAAAA\">\u2551</text>"),
            std::string::npos)
      << svg;
}

// Chromium collapses runs of blanks inside a <text> whatever xml:space says,
// which would move every glyph after them; so no element holds a blank, and
// each glyph has its own x.
TEST(SvgScreenTest, NoTextElementHoldsABlank) {
  Screen s;
  put(s, 5, 3, "ab   c d", 0x0E);
  put(s, 5, 12, "\xBA  \xBA", 0x1F);
  const std::string svg = screenSvg(s, "");
  struct Case {
    const char* element;
  };
  // The letters a and b touch and share one element with two x values, while c in column 8 gets
  // its own at x 70. The fill comes from the low four bits of the attribute: 0x1F gives white, and
  // its blue background does not appear here.
  const Case cases[] = {
      {"<text x=\"20 30\" y=\"92.31\" fill=\"#FFFF55\">ab</text>"},
      {"<text x=\"70\" y=\"92.31\" fill=\"#FFFF55\">c</text>"},
      {"<text x=\"90\" y=\"92.31\" fill=\"#FFFF55\">d</text>"},
      {"<text x=\"110\" y=\"92.31\" fill=\"#FFFFFF\">\u2551</text>"},
      {"<text x=\"140\" y=\"92.31\" fill=\"#FFFFFF\">\u2551</text>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_NE(svg.find(c.element), std::string::npos) << svg;
  }
  for (std::size_t at = svg.find("<text"); at != std::string::npos;
       at = svg.find("<text", at + 1)) {
    // The body starts after the tag's closing bracket, so the blank between two x values in the
    // tag itself is not counted.
    const std::size_t open = svg.find('>', at);
    const std::string body = svg.substr(open + 1, svg.find("</text>", open) - open - 1);
    EXPECT_EQ(body.find(' '), std::string::npos) << body;
  }
}

TEST(SvgScreenTest, CursorUnderlineOnlyWhenVisible) {
  Screen s;
  put(s, 3, 4, "x", 0x0E);
  s.row = 3;
  s.column = 4;
  // Column 4 gives x 30, and the bar takes the colour of the cell it lies under, here yellow from
  // 0x0E.
  const std::string cursor = "<rect x=\"30\" y=\"57\" width=\"10\" height=\"3\" fill=\"#FFFF55\"/>";
  s.cursorVisible = true;
  EXPECT_NE(screenSvg(s, "").find(cursor), std::string::npos) << screenSvg(s, "");
  s.cursorVisible = false;
  EXPECT_EQ(screenSvg(s, "").find(cursor), std::string::npos);
}

}  // namespace
}  // namespace dozovu::tools
