#pragma once
// The PC text screen as a model: 25 rows of `width` cells (80 or 40), each a
// CP437 byte and an attribute byte, plus the cursor and the current
// attribute. Rows and columns are 1-based.
#include <array>
#include <cstdint>

namespace dozovu {

struct Cell {  // two bytes, no padding: rows compare with memcmp
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2);

struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kMaxWidth = 80;

  int width = 80;
  int row = 1;
  int column = 1;
  bool cursorVisible = false;
  std::uint8_t attr = 7;
  std::array<std::array<Cell, kMaxWidth>, kRows> cells{};

  Cell& at(int r, int c) { return cells[r - 1][c - 1]; }
  const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
};

// Attribute bits: 0-3 foreground, 4-6 background, 7 blink.
inline int foregroundOf(std::uint8_t attr) {
  return attr & 0x0F;
}
inline int backgroundOf(std::uint8_t attr) {
  return (attr >> 4) & 0x07;
}
inline bool blinks(std::uint8_t attr) {
  return (attr & 0x80) != 0;
}

}  // namespace dozovu
