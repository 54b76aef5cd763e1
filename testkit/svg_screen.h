#pragma once
// Draws a screen model as an SVG picture: a fixed grid of cells in the VGA
// text palette, the CP437 glyphs as their Unicode equivalents, the cursor as
// the VGA underline. The same screen always gives the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace dozovu::testkit {

// Pixel size of one cell of an 80-column screen; a 40-column screen draws
// each cell twice as wide, so both pictures have the same size.
inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;

// Text safe inside an XML element or a quoted attribute.
std::string xmlEscaped(std::string_view text);
// "#RRGGBB" of a PC colour number 0..15, as the VGA palette shows it.
std::string_view vgaColor(int color);

// The whole picture; `title` becomes its <title> (for screen readers).
std::string screenSvg(const Screen& screen, std::string_view title);

}  // namespace dozovu::testkit
