#pragma once
// The PC's attribute byte as curses draws it: its colours as a curses pair
// (PC colour numbers differ from curses' order; bright foregrounds in the
// 16-colour palette where the terminal has it, bold otherwise; bit 7 is
// blink), or on a monochrome display normal and reverse. Curses is in the
// .cpp only.
#include <array>
#include <cstddef>
#include <cstdint>

namespace dozovu {

class CursesColors {
 public:
  struct Look {
    std::uint32_t attrs;  // curses attributes
    short pair;
  };

  // Once curses is up: colours unless the terminal has none or NO_COLOR
  // is set.
  void start();
  bool monochrome() const { return monochrome_; }
  // Pairs are made as they are first needed.
  Look lookOf(std::uint8_t attr);

 private:
  short pairFor(short fg, short bg);

  bool monochrome_ = false;
  bool colors16_ = false;
  std::array<short, std::size_t{16} * 8> pairs_{};  // curses fg * 8 + PC bg -> pair, 0 = none yet
  short nextPair_ = 1;
};

}  // namespace dozovu
