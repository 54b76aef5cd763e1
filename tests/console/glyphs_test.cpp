#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dozovu::testkit {
namespace {

TEST(GlyphsTest, GlyphsOfTheBytesThatMatter) {
  struct Case {
    const char* name;
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      // The frame pieces.
      {"double top left", 201, 0x2554},
      {"double top right", 187, 0x2557},
      {"double bottom left", 200, 0x255A},
      {"double bottom right", 188, 0x255D},
      {"double horizontal", 205, 0x2550},
      {"double vertical", 186, 0x2551},
      {"single horizontal", 196, 0x2500},
      {"single vertical", 179, 0x2502},
      {"single top left", 218, 0x250C},
      // Control codes show their glyphs.
      {"NUL is a blank", 0, 0x0020},
      {"smiley", 1, 0x263A},
      {"bell is a bullet", 7, 0x2022},
      {"backspace", 8, 0x25D8},
      {"note", 13, 0x266A},
      {"escape is the left arrow", 27, 0x2190},
      {"right arrow", 26, 0x2192},
      {"down triangle", 31, 0x25BC},
      {"house", 127, 0x2302},
      // ASCII and the upper half.
      {"blank", 32, 0x0020},
      {"A", 65, 0x0041},
      {"tilde", 126, 0x007E},
      {"C cedilla", 128, 0x00C7},
      {"e acute", 130, 0x00E9},
      {"peseta", 158, 0x20A7},
      {"light shade", 176, 0x2591},
      {"full block", 219, 0x2588},
      {"alpha", 224, 0x03B1},
      {"sharp s", 225, 0x00DF},
      {"square", 254, 0x25A0},
      {"no-break space", 255, 0x00A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<std::uint32_t>(glyphOf(c.byte)), static_cast<std::uint32_t>(c.glyph));
  }
}

TEST(GlyphsTest, EveryByteButNulComesBackFromItsGlyph) {
  std::set<char32_t> seen;
  // Starts at 1 for NUL's sake; byte 255 needs no such exception, since it shows U+00A0 and not
  // the blank U+0020.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    auto byte = static_cast<std::uint8_t>(b);
    EXPECT_TRUE(seen.insert(glyphOf(byte)).second) << "glyph used twice";
    EXPECT_EQ(byteOfGlyph(glyphOf(byte)), std::optional<std::uint8_t>(byte));
  }
  // NUL shares the blank with byte 32.
  EXPECT_EQ(byteOfGlyph(glyphOf(0)), std::optional<std::uint8_t>(32));
}

TEST(GlyphsTest, GlyphsOutsideTheCodePageHaveNoByte) {
  // Near misses: U+0001 and U+007F are the control codes themselves, while bytes 1 and 127 show
  // U+263A and U+2302. 0x2553 + 0x100 is U+2653, which shares its low byte with the frame glyph
  // U+2553, so a lookup that drops high bits would be caught.
  const char32_t outside[] = {0x0000, 0x0001,         0x007F,  0x0080,  0x00C1,
                              0x20AC, 0x2553 + 0x100, 0x1F600, 0x10FFFF};
  for (char32_t cp : outside) {
    SCOPED_TRACE(static_cast<std::uint32_t>(cp));
    EXPECT_EQ(byteOfGlyph(cp), std::nullopt);
  }
}

TEST(GlyphsTest, AsciiStandInsArePrintableAndKeepAscii) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char c = asciiGlyphOf(static_cast<std::uint8_t>(b));
    EXPECT_GE(c, 32);
    EXPECT_LE(c, 126);
    if (b >= 32 && b <= 126) {
      EXPECT_EQ(c, static_cast<char>(b));
    }
  }
  struct Case {
    std::uint8_t byte;
    char ascii;
  };
  // Vertical lines of both kinds become |, but horizontal ones stay apart as = and -. Accented
  // letters lose their accent, as 130 to e.
  const Case cases[] = {{0, ' '},   {205, '='}, {196, '-'}, {186, '|'}, {179, '|'},
                        {201, '+'}, {188, '+'}, {130, 'e'}, {154, 'U'}, {255, ' '}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(asciiGlyphOf(c.byte), c.ascii);
  }
}

TEST(GlyphsTest, BoxPieces) {
  struct Case {
    std::uint8_t byte;
    std::optional<BoxPiece> piece;
  };
  using S = BoxShape;
  // A shape names the directions its arms point in, so the top left corner 201 is kDownRight. 213
  // and 216 mix double and single arms and count as not doubled: `doubled` is true only where all
  // arms are double.
  const Case cases[] = {
      {201, BoxPiece{S::kDownRight, true}},
      {187, BoxPiece{S::kDownLeft, true}},
      {200, BoxPiece{S::kUpRight, true}},
      {188, BoxPiece{S::kUpLeft, true}},
      {205, BoxPiece{S::kHorizontal, true}},
      {186, BoxPiece{S::kVertical, true}},
      {204, BoxPiece{S::kVerticalRight, true}},
      {185, BoxPiece{S::kVerticalLeft, true}},
      {203, BoxPiece{S::kDownHorizontal, true}},
      {202, BoxPiece{S::kUpHorizontal, true}},
      {206, BoxPiece{S::kCross, true}},
      {218, BoxPiece{S::kDownRight, false}},
      {191, BoxPiece{S::kDownLeft, false}},
      {192, BoxPiece{S::kUpRight, false}},
      {217, BoxPiece{S::kUpLeft, false}},
      {196, BoxPiece{S::kHorizontal, false}},
      {179, BoxPiece{S::kVertical, false}},
      {197, BoxPiece{S::kCross, false}},
      {213, BoxPiece{S::kDownRight, false}},
      {216, BoxPiece{S::kCross, false}},
      {178, std::nullopt},
      {219, std::nullopt},
      {'+', std::nullopt},
      {0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(boxPieceOf(c.byte), c.piece);
  }
  // The box pieces are the 40 bytes 179 to 218 without a gap, and 11 of them are double
  // throughout. The loop also catches a wrong entry for a byte that the table above does not list.
  std::set<int> doubled;
  for (int b = 0; b < 256; ++b) {
    auto piece = boxPieceOf(static_cast<std::uint8_t>(b));
    EXPECT_EQ(piece.has_value(), b >= 179 && b <= 218) << b;
    if (piece && piece->doubled) doubled.insert(b);
  }
  EXPECT_EQ(doubled, (std::set<int>{185, 186, 187, 188, 200, 201, 202, 203, 204, 205, 206}));
}

TEST(GlyphsTest, FullwidthForms) {
  struct Case {
    std::uint8_t byte;
    std::optional<char32_t> glyph;
  };
  const Case cases[] = {
      {'!', 0xFF01},       {'0', 0xFF10},       {'A', 0xFF21},       {'Z', 0xFF3A},
      {'a', 0xFF41},       {'~', 0xFF5E},       {' ', std::nullopt}, {0, std::nullopt},
      {127, std::nullopt}, {205, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(fullwidthGlyphOf(c.byte), c.glyph);
  }
  // The fullwidth forms run parallel to ASCII at a distance of 0xFEE0: A is 0x41 and gives 0xFF21.
  // The blank lies just below the first of them and has no form here.
  for (int b = 0x21; b <= 0x7E; ++b) {
    EXPECT_EQ(fullwidthGlyphOf(static_cast<std::uint8_t>(b)), char32_t(0xFEE0 + b)) << b;
  }
}

}  // namespace
}  // namespace dozovu::testkit

namespace dozovu::testkit {
namespace {

TEST(GlyphsTest, WhatATerminalShowsForAByte) {
  // Terminals that take Unicode: the glyph where it fits one cell.
  auto allOneCell = [](char32_t) { return true; };
  auto noneOneCell = [](char32_t) { return false; };
  // Line sets: a full one, one with single lines only, none.
  auto fullSet = [](BoxPiece) { return true; };
  auto singleSet = [](BoxPiece p) { return !p.doubled; };
  auto noSet = [](BoxPiece) { return false; };
  auto ascii = [](std::uint8_t b) { return static_cast<char32_t>(asciiGlyphOf(b)); };
  const BoxPiece doubleTopLeft{BoxShape::kDownRight, true};
  const BoxPiece singleTopLeft{BoxShape::kDownRight, false};
  struct Case {
    const char* name;
    std::uint8_t byte;
    bool utf8;
    std::function<bool(char32_t)> oneCell;
    std::function<bool(BoxPiece)> inLineSet;
    TerminalGlyph expected;
  };
  const Case cases[] = {
      {"unicode frame corner", 201, true, allOneCell, noSet, {0x2554, std::nullopt}},
      {"unicode letter", 130, true, allOneCell, noSet, {0x00E9, std::nullopt}},
      {"unicode glyph too wide: ASCII",
       201,
       true,
       noneOneCell,
       fullSet,
       {ascii(201), std::nullopt}},
      {"unicode never takes the line set", 196, true, allOneCell, fullSet, {0x2500, std::nullopt}},
      {"line set with double lines", 201, false, allOneCell, fullSet, {ascii(201), doubleTopLeft}},
      {"double lacking: the single piece",
       201,
       false,
       allOneCell,
       singleSet,
       {ascii(201), singleTopLeft}},
      {"single piece from the set", 218, false, allOneCell, singleSet, {ascii(218), singleTopLeft}},
      {"no line set: ASCII", 201, false, allOneCell, noSet, {ascii(201), std::nullopt}},
      {"not a box piece: ASCII", 130, false, allOneCell, fullSet, {ascii(130), std::nullopt}},
      {"plain ASCII stays", 'A', false, allOneCell, fullSet, {'A', std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalGlyph g = terminalGlyphOf(c.byte, c.utf8, c.oneCell, c.inLineSet);
    EXPECT_EQ(static_cast<std::uint32_t>(g.ch), static_cast<std::uint32_t>(c.expected.ch));
    EXPECT_EQ(g.line, c.expected.line);
  }
}

}  // namespace
}  // namespace dozovu::testkit
