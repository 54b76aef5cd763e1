#pragma once
// The curses side of the terminal backend: shows the screen model through
// ncursesw (diffed updates, the notice shown when the window is too small,
// the cursor left below the last screen). Curses stays in the view's own
// files (this one's .cpp and curses_glyphs, curses_colors, terminfo_caps
// beside it); their headers are free of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/terminal/curses_colors.h"
#include "console/terminal/curses_glyphs.h"
#include "console/terminal_fit.h"

namespace dozovu {

class CursesView {
 public:
  CursesView(int inFd, int outFd) : in_(inFd), out_(outFd) {}
  ~CursesView();
  CursesView(const CursesView&) = delete;
  CursesView& operator=(const CursesView&) = delete;

  // Sets curses up on the terminal; false when it cannot take it.
  bool start(const char* term);
  // Colours, glyphs, cursor and size, once the tty is in raw mode (whose
  // modes curses then keeps as its own).
  void finishStart();

  // The escape sequences that give the terminal back as the view leaves it
  // now (attributes, the cursor shown below the last text); what a fatal
  // signal writes. Into `out`, whose storage is reused.
  void restoreText(std::vector<std::string>& out) const;

  // A word shown over the screen where the test writes nothing (a
  // rehearsal's mark, markCells); none when empty.
  void setMark(std::string mark) { mark_ = std::move(mark); }

  void attach(const Screen* screen) {
    model_ = screen;
    fullRedraw_ = true;
  }
  void present();
  // The last present before the program ends: the screen as it stands, even
  // where row 24 is cut off or the window is too small (what fits of it).
  void presentLast();
  // The window may have changed size: takes it from the terminal.
  void checkSize();
  // Back from a stop: the modes curses keeps, the size; the next present
  // paints all of the screen.
  void resume();
  // Continued after a stop we did not ask for: as resume.
  void continued();
  // Cursor shown, curses out of the way; before a stop.
  void leave();
  // As leave, for good: the last screen stays, the cursor goes below it.
  void leaveAtEnd();
  void bell();

  // The notice stands in for the screen: the person cannot see the test.
  bool hidden() const { return fit_ == Fit::kTooSmall; }
  bool monochrome() const { return colors_.monochrome(); }
  bool utf8() const { return utf8_; }

 private:
  // Curses takes the terminal and keeps to the normal screen.
  bool takeScreen(const char* term);
  // Curses only draws: no key decoding, no echo, no waiting for typeahead.
  void onlyDraw();
  std::string term_;  // TERM, for the form of the title
  // Model cell (`column`) on terminal row `y` (0-based).
  void drawCell(int y, int column, const Cell& cell);
  void putChar(int y, int x, wchar_t ch, std::uint32_t attrs, short pair);
  // The model's rows that changed since the last present.
  void drawRows(const Screen& m);
  // The mark over the rows just drawn.
  void drawMark(const Screen& m);
  // The cursor where the model has it, if it shows there.
  void placeCursor(const Screen& m);
  void showCursor(bool visible);
  void presentNotice();
  // The fit for the current size and model; a change repaints all.
  void refit();
  // Where the cursor goes at the end, as escape sequences.
  EndCursor endCursor() const;
  const std::string& endCursorText() const;
  void writeAll(std::string_view text) const;

  int in_;
  int out_;
  void* screen_ = nullptr;  // SCREEN*
  std::string sgr0_, cnorm_, cup_;

  bool utf8_ = false;
  CursesColors colors_;
  GlyphTables glyphs_;

  std::string mark_;
  const Screen* model_ = nullptr;
  Screen shown_{};  // what the terminal has, as of the last present
  bool fullRedraw_ = true;
  bool garbled_ = false;  // the terminal's contents are unknown: repaint all of it
  Fit fit_ = Fit::kWhole;
  mutable EndCursor endTextFor_{0, false};  // what endText_ was made for
  mutable std::string endText_;
  bool drawn_ = false;    // a screen has been presented
  bool last_ = false;     // the last present: row 24 and the notice no longer matter
  int cursorShown_ = -1;  // -1 unknown, else 0 or 1
};

}  // namespace dozovu
