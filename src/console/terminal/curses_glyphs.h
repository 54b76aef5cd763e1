#pragma once
// How each code-page-437 byte is drawn through curses on this terminal: the
// character (Unicode, ASCII or the terminal's own line drawing) and the
// attributes it brings along, chosen once at start-up from the locale and
// the terminal's line set. Curses is in the .cpp only.
#include <array>
#include <cstdint>

namespace dozovu {

struct Glyph {
  wchar_t ch = 0;
  std::uint32_t attrs = 0;  // curses attributes: the line set's for line drawing
};

struct GlyphTables {
  std::array<Glyph, 256> normal{};
  // The 40-column title's fullwidth forms (U+FF01 to U+FF5E); ch 0 where a
  // byte has none, or the title is not shown so.
  std::array<Glyph, 256> wide{};
};

// Once curses is up. `utf8`: the locale's; `wideTitle`: the title in
// fullwidth letters.
GlyphTables cursesGlyphs(bool utf8, bool wideTitle);

}  // namespace dozovu
