#pragma once
// The curses side of the terminal backend: shows the screen model through
// ncursesw (glyph and colour tables, diffed updates, the notice shown when
// the window is too small) and checks the terminal's terminfo entry. The
// only file of the program that includes curses; this header stays free of it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

namespace dozovu {

enum class Terminfo { kUsable, kUnknown, kNoDatabase, kCannotAddress };

// Whether terminfo knows `name` well enough to address the cursor on `fd`.
Terminfo checkTerminfo(const char* name, int fd);

class CursesView {
 public:
  CursesView(int inFd, int outFd) : in_(inFd), out_(outFd) {}
  ~CursesView();
  CursesView(const CursesView&) = delete;
  CursesView& operator=(const CursesView&) = delete;

  // Sets curses up on the terminal; false, with `error` set, when it
  // cannot take it.
  bool start(const char* term, std::string& error);
  // Colours, glyphs, cursor and size, once the tty is in raw mode (whose
  // modes curses then keeps as its own).
  void finishStart();

  // The escape sequences that give the terminal back as the view leaves it
  // now (attributes, cursor); what a fatal signal writes.
  std::vector<std::string> restoreText() const;

  void attach(const Screen* screen) {
    model_ = screen;
    fullRedraw_ = true;
  }
  void present();
  // The window may have changed size: takes it from the terminal.
  void checkSize();
  // The terminal's contents are unknown (after a stop): paints all of it.
  void repaint();
  // Back from a stop: the modes curses keeps, the size, all of the screen.
  void resume();
  // Continued after a stop we did not ask for.
  void continued();
  // Cursor shown, curses out of the way; before a stop and at the end.
  void leave();
  void bell();

  bool monochrome() const { return monochrome_; }
  bool utf8() const { return utf8_; }
  bool started() const { return screen_ != nullptr; }

 private:
  struct Look {
    std::uint32_t attrs;
    short pair;
  };
  // How a byte is drawn: its character and the attributes it brings along
  // (the line set's attribute for the terminal's line drawing).
  struct Glyph {
    wchar_t ch;
    std::uint32_t attrs;
  };

  void prepareGlyphs();
  void drawCell(int row, int column, const Cell& cell);
  void putChar(int y, int x, wchar_t ch, std::uint32_t attrs, short pair);
  Look lookOf(std::uint8_t attr);
  short pairFor(short fg, short bg);
  void showCursor(bool visible);

  int in_;
  int out_;
  void* screen_ = nullptr;  // SCREEN*
  std::string sgr0_, cnorm_, rmcup_;

  bool utf8_ = false;
  bool monochrome_ = false;
  bool colors16_ = false;
  std::array<Glyph, 256> glyphs_{};
  std::array<Glyph, 256> wideGlyphs_{};  // ch 0: no fullwidth form
  std::array<short, 16 * 8> pairs_{};    // curses fg * 8 + PC bg -> pair, 0 = none yet
  short nextPair_ = 1;

  const Screen* model_ = nullptr;
  Screen shown_{};  // what the terminal has, as of the last present
  bool fullRedraw_ = true;
  bool garbled_ = false;  // the terminal's contents are unknown: repaint all of it
  bool tooSmall_ = false;
  int cursorShown_ = -1;  // -1 unknown, else 0 or 1
};

}  // namespace dozovu
