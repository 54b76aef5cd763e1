#pragma once
// How each code page 437 byte of the screen model looks on a terminal: its
// Unicode glyph, a plain ASCII stand-in for terminals without Unicode, the
// line-drawing piece it is (for the terminal's own line set) and the
// fullwidth form used on the 40-column screen.
#include <cstdint>
#include <functional>
#include <optional>

#include "console/utf8.h"  // utf8Of, for those who show the glyphs

namespace dozovu {

// The Unicode glyph of a byte. Byte 0 shows as a blank, 27 as the left arrow.
char32_t glyphOf(std::uint8_t byte);

// The byte whose glyph is `codePoint`; none when no byte has it. Every byte
// but 0 (a second blank) is found again from its glyph.
std::optional<std::uint8_t> byteOfGlyph(char32_t codePoint);

// A printable ASCII character (32 to 126) that stands in for the glyph.
char asciiGlyphOf(std::uint8_t byte);

// Box-drawing pieces by their arms, named like the Unicode box characters.
enum class BoxShape {
  kHorizontal,      // ─ ═
  kVertical,        // │ ║
  kDownRight,       // ┌ ╔
  kDownLeft,        // ┐ ╗
  kUpRight,         // └ ╚
  kUpLeft,          // ┘ ╝
  kVerticalRight,   // ├ ╠
  kVerticalLeft,    // ┤ ╣
  kDownHorizontal,  // ┬ ╦
  kUpHorizontal,    // ┴ ╩
  kCross,           // ┼ ╬
};

struct BoxPiece {
  BoxShape shape;
  // All arms double; pieces mixing single and double arms count as single.
  bool doubled;
  bool operator==(const BoxPiece&) const = default;
};

// The piece a box-drawing byte (179 to 218) is; none for every other byte.
std::optional<BoxPiece> boxPieceOf(std::uint8_t byte);

// The fullwidth form (two columns) of printable ASCII 33 to 126; none for
// other bytes (a blank becomes two blanks, other glyphs a glyph and a blank).
std::optional<char32_t> fullwidthGlyphOf(std::uint8_t byte);

// How a terminal shows a byte: a code point in one cell, or a piece of the
// terminal's own line-drawing set.
struct TerminalGlyph {
  char32_t ch;                   // the Unicode glyph or its ASCII stand-in
  std::optional<BoxPiece> line;  // set: this piece of the line set instead of `ch`
  bool operator==(const TerminalGlyph&) const = default;
};

// The choice for one byte. A terminal taking Unicode (`utf8`) shows the
// glyph where it fits one cell (`oneCell`), else the ASCII stand-in. Any
// other shows box pieces from its line set where `inLineSet` has them (a
// double piece it lacks as the single one, which looks nearer than ASCII)
// and everything else in ASCII.
TerminalGlyph terminalGlyphOf(std::uint8_t byte, bool utf8,
                              const std::function<bool(char32_t)>& oneCell,
                              const std::function<bool(BoxPiece)>& inLineSet);

}  // namespace dozovu
