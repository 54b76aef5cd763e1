/*
 * Fills both glyph tables in one pass over the 256 byte values. For each byte, terminalGlyphOf
 * gets the two tests defined here, one for character width and one for line drawing, and returns a
 * character and possibly a box piece. A box piece is then resolved through curses' own WACS_
 * cells, which are set up only once curses has started, so the tables cannot be built earlier.
 */
#include "console/terminal/curses_glyphs.h"

#include <curses.h>

#include <cwchar>

#include "console/glyphs.h"
#include "console/terminal/terminfo_caps.h"

namespace dozovu {
namespace {

// Shapes are named by where their arms point, curses' corners by where they sit: arms down and
// right make the upper left corner.
const cchar_t* doubleLine(BoxShape shape) {
  switch (shape) {
    case BoxShape::kHorizontal:
      return WACS_D_HLINE;
    case BoxShape::kVertical:
      return WACS_D_VLINE;
    case BoxShape::kDownRight:
      return WACS_D_ULCORNER;
    case BoxShape::kDownLeft:
      return WACS_D_URCORNER;
    case BoxShape::kUpRight:
      return WACS_D_LLCORNER;
    case BoxShape::kUpLeft:
      return WACS_D_LRCORNER;
    case BoxShape::kVerticalRight:
      return WACS_D_LTEE;
    case BoxShape::kVerticalLeft:
      return WACS_D_RTEE;
    case BoxShape::kDownHorizontal:
      return WACS_D_TTEE;
    case BoxShape::kUpHorizontal:
      return WACS_D_BTEE;
    case BoxShape::kCross:
      return WACS_D_PLUS;
  }
  return WACS_D_PLUS;
}

const cchar_t* singleLine(BoxShape shape) {
  switch (shape) {
    case BoxShape::kHorizontal:
      return WACS_HLINE;
    case BoxShape::kVertical:
      return WACS_VLINE;
    case BoxShape::kDownRight:
      return WACS_ULCORNER;
    case BoxShape::kDownLeft:
      return WACS_URCORNER;
    case BoxShape::kUpRight:
      return WACS_LLCORNER;
    case BoxShape::kUpLeft:
      return WACS_LRCORNER;
    case BoxShape::kVerticalRight:
      return WACS_LTEE;
    case BoxShape::kVerticalLeft:
      return WACS_RTEE;
    case BoxShape::kDownHorizontal:
      return WACS_TTEE;
    case BoxShape::kUpHorizontal:
      return WACS_BTEE;
    case BoxShape::kCross:
      return WACS_PLUS;
  }
  return WACS_PLUS;
}

// What curses makes of a piece: the terminal's own character for it
// (`ch`), and whether that is in the line set (else curses shows ASCII).
bool lineSetGlyph(BoxPiece piece, wchar_t& ch) {
  // getcchar fails if the attribute or pair pointer is null, so `pair` is passed although its
  // value is not used.
  wchar_t wch[CCHARW_MAX + 1] = {};
  attr_t attrs = 0;
  short pair = 0;
  getcchar(piece.doubled ? doubleLine(piece.shape) : singleLine(piece.shape), wch, &attrs, &pair,
           nullptr);
  ch = wch[0];
  return (attrs & A_ALTCHARSET) != 0;
}

// Few terminals have double lines in their set.
bool inLineSet(BoxPiece piece) {
  wchar_t ch = 0;
  // The left operand must run first, as it fills `ch` for hasInLineSet.
  return lineSetGlyph(piece, ch) && (!piece.doubled || hasInLineSet(ch));
}

bool oneCell(char32_t c) {
  return wcwidth(static_cast<wchar_t>(c)) == 1;
}

}  // namespace

GlyphTables cursesGlyphs(bool utf8, bool wideTitle) {
  GlyphTables tables;
  // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    TerminalGlyph choice = terminalGlyphOf(byte, utf8, oneCell, inLineSet);
    Glyph& g = tables.normal[b];
    g = Glyph{static_cast<wchar_t>(choice.ch), A_NORMAL};
    if (choice.line) {
      wchar_t ch = 0;
      lineSetGlyph(*choice.line, ch);
      g = Glyph{ch, A_ALTCHARSET};
    }
    if (wideTitle) {
      // drawCell adds no blank after a wide glyph, so it must fill both columns itself; otherwise
      // ch stays 0 and the normal glyph is drawn.
      if (auto wide = fullwidthGlyphOf(byte); wide && wcwidth(static_cast<wchar_t>(*wide)) == 2) {
        tables.wide[b] = Glyph{static_cast<wchar_t>(*wide), A_NORMAL};
      }
    }
  }
  return tables;
}

}  // namespace dozovu
