#include "console/terminal/curses_colors.h"

#include <curses.h>

#include <cstdlib>

#include "console/screen.h"

namespace dozovu {
namespace {

// PC colour numbers 0 to 7 in curses' numbering.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void CursesColors::start() {
  const char* noColor = std::getenv("NO_COLOR");
  monochrome_ = !has_colors() || (noColor != nullptr && *noColor != '\0');
  if (monochrome_) return;
  start_color();
  colors16_ = COLORS >= 16;
  // No default colours: curses then takes pair 0 as white on black and
  // sets it explicitly (after resetting to the terminal's defaults), so
  // light grey on black shows as such whatever the terminal's own colours.
}

short CursesColors::pairFor(short fg, short bg) {
  // Light grey on black is pair 0, the colours curses returns to after every
  // update: normal text then needs no colour change at all, which keeps each
  // countdown redraw and each typed character small.
  if (fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
  short& pair = pairs_[fg * 8 + bg];
  if (pair == 0 && nextPair_ < COLOR_PAIRS && init_pair(nextPair_, fg, bg) == OK) {
    pair = nextPair_++;
  }
  return pair;  // pair 0 (the terminal's default colours) once all pairs are used up
}

CursesColors::Look CursesColors::lookOf(std::uint8_t attr) {
  int bg = backgroundOf(attr);
  if (monochrome_) return Look{bg != 0 ? A_REVERSE : A_NORMAL, 0};
  int fg = foregroundOf(attr);
  attr_t attrs = blinks(attr) ? A_BLINK : A_NORMAL;
  auto cfg = kCursesColor[fg & 7];
  if (fg >= 8) {
    if (colors16_) {
      cfg = static_cast<short>(cfg + 8);
    } else {
      attrs |= A_BOLD;
    }
  }
  return Look{attrs, pairFor(cfg, kCursesColor[bg])};
}

}  // namespace dozovu
