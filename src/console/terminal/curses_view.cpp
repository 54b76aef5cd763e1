#include "console/terminal/curses_view.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "console/glyphs.h"

namespace dozovu {
namespace {

constexpr const char* kTooSmall =
    "Okno je prilis male. Zvetsete ho prosim alespon na 80 x 24 znaku.";

SCREEN* asScreen(void* p) {
  return static_cast<SCREEN*>(p);
}

// A string capability the terminal has: tigetstr gives null for an absent
// one and (char*)-1 for a name that is no string capability.
bool hasCap(const char* cap) {
  return cap != nullptr && reinterpret_cast<std::intptr_t>(cap) != -1;
}

// A terminfo string without its padding marks ("$<5>"), which only curses'
// own output routine understands.
std::string withoutPadding(const char* cap) {
  std::string out;
  if (!hasCap(cap)) return out;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// PC colour numbers 0 to 7 in curses' numbering.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

const cchar_t* lineGlyph(BoxPiece piece) {
  if (piece.doubled) {
    switch (piece.shape) {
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
  }
  switch (piece.shape) {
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

// Whether the terminal's line set (terminfo acsc: pairs of the VT100 name
// and the terminal's own character) has the line named `code`.
bool hasInLineSet(const char* acsc, wchar_t code) {
  if (!hasCap(acsc)) return false;
  for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (static_cast<wchar_t>(static_cast<unsigned char>(p[0])) == code) return true;
  }
  return false;
}

std::string keepToTheNormalScreen() {
  // Curses has no switch for it: the strings are cut to nothing where they
  // stand in the loaded entry (tigetstr gives the very table curses sends
  // from), so neither a later update nor endwin sends them; the one newterm
  // has sent is undone.
  char* enter = tigetstr("smcup");
  char* exit = tigetstr("rmcup");
  auto present = [](const char* cap) { return hasCap(cap) && *cap != '\0'; };
  std::string leave = present(enter) && present(exit) ? withoutPadding(exit) : "";
  if (present(enter)) enter[0] = '\0';
  if (present(exit)) exit[0] = '\0';
  return leave;
}

}  // namespace

CursesView::~CursesView() {
  if (screen_ != nullptr) delscreen(asScreen(screen_));
}

namespace {

// Curses reads the names of an entry's extended capabilities and trusts
// them: one whose offset points outside the table is kept as a null name,
// which the next tigetstr() (start_color() makes one) passes to strcmp().
// The program uses none of them, and the terminal's output is the same
// without them: they are not read at all.
void skipExtendedCapabilities() {
  use_extended_names(FALSE);
}

}  // namespace

bool CursesView::start(const char* term) {
  skipExtendedCapabilities();
  // The size comes from the terminal, never from stale LINES and COLUMNS;
  // use_env alone would take terminfo's fixed size instead.
  use_env(FALSE);
  use_tioctl(TRUE);
  FILE* out = out_ == STDOUT_FILENO ? stdout : nullptr;
  FILE* in = in_ == STDIN_FILENO ? stdin : nullptr;
  SCREEN* screen = out != nullptr && in != nullptr ? newterm(term, out, in) : nullptr;
  if (screen == nullptr) return false;
  screen_ = screen;
  set_term(screen);
  term_ = term;
  // The program's last screen must stay on the terminal when it ends, so
  // the alternate screen, which newterm has entered, is left at once and
  // never entered again.
  std::string leaveAlternate = keepToTheNormalScreen();
  // Until a screen has once been through endwin, ncurses sends its output
  // after every cursor move; after it, each update goes out in one write.
  endwin();
  writeAll(leaveAlternate);

  // Curses only draws: no key decoding, no waiting for typeahead.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);
  leaveok(stdscr, TRUE);
  // The program never scrolls the terminal: no scroll hashing in updates.
  idlok(stdscr, FALSE);
  sgr0_ = withoutPadding(tigetstr("sgr0"));
  cnorm_ = withoutPadding(tigetstr("cnorm"));
  const char* cup = tigetstr("cup");
  if (hasCap(cup)) cup_ = cup;
  return true;
}

void CursesView::finishStart() {
  def_prog_mode();
  const char* noColor = std::getenv("NO_COLOR");
  monochrome_ = !has_colors() || (noColor != nullptr && *noColor != '\0');
  if (!monochrome_) {
    start_color();
    colors16_ = COLORS >= 16;
    // No default colours: curses then takes pair 0 as white on black and
    // sets it explicitly (after resetting to the terminal's defaults), so
    // light grey on black shows as such whatever the terminal's own colours.
  }
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  prepareGlyphs(fullwidthTitle(term_, utf8_));
  showCursor(false);
  checkSize();
}

void CursesView::restoreText(std::vector<std::string>& out) const {
  out.resize(3);
  out[0] = sgr0_;
  out[1] = cnorm_;
  // Before the first screen the cursor stays where curses' start left it.
  out[2] = drawn_ ? endCursorText() : std::string();
}

EndCursor CursesView::endCursor() const {
  if (screen_ == nullptr) return EndCursor{1, false};
  if (fit_ == Fit::kTooSmall && !last_) {
    // The notice, wrapped to the window's width.
    int rows = (static_cast<int>(std::strlen(kTooSmall)) + COLS - 1) / std::max(COLS, 1);
    return rows < LINES ? EndCursor{rows + 1, false} : EndCursor{LINES, true};
  }
  return endCursorOf(shown_, fit_, LINES);
}

const std::string& CursesView::endCursorText() const {
  if (screen_ == nullptr || cup_.empty()) {
    endText_.clear();
    return endText_;
  }
  EndCursor at = endCursor();
  // Asked for at every present; the place rarely moves.
  if (at == endTextFor_ && !endText_.empty()) return endText_;
  endTextFor_ = at;
  endText_ = withoutPadding(tiparm(cup_.c_str(), at.row - 1, 0));
  if (at.lineFeed) endText_ += "\r\n";
  return endText_;
}

void CursesView::writeAll(std::string_view text) const {
  while (!text.empty()) {
    ssize_t n = write(out_, text.data(), text.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // a terminal that is gone takes nothing more
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void CursesView::prepareGlyphs(bool wideTitle) {
  const char* acsc = tigetstr("acsc");
  // What curses makes of a piece: the terminal's own character for it, in
  // the line set only where the terminal has one.
  auto lineSetGlyph = [](BoxPiece piece, wchar_t& ch) {
    wchar_t wch[CCHARW_MAX + 1] = {};
    attr_t attrs = 0;
    short pair = 0;
    getcchar(lineGlyph(piece), wch, &attrs, &pair, nullptr);
    ch = wch[0];
    return (attrs & A_ALTCHARSET) != 0;
  };
  // Few terminals have double lines in their set (curses would show ASCII).
  auto inLineSet = [&](BoxPiece piece) {
    wchar_t ch = 0;
    return lineSetGlyph(piece, ch) && (!piece.doubled || hasInLineSet(acsc, ch));
  };
  auto oneCell = [](char32_t c) { return wcwidth(static_cast<wchar_t>(c)) == 1; };
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    TerminalGlyph choice = terminalGlyphOf(byte, utf8_, oneCell, inLineSet);
    Glyph& g = glyphs_[b];
    g = Glyph{static_cast<wchar_t>(choice.ch), A_NORMAL};
    if (choice.line) {
      wchar_t ch = 0;
      lineSetGlyph(*choice.line, ch);
      g = Glyph{ch, A_ALTCHARSET};
    }
    if (wideTitle) {
      if (auto wide = fullwidthGlyphOf(byte); wide && wcwidth(static_cast<wchar_t>(*wide)) == 2) {
        wideGlyphs_[b] = Glyph{static_cast<wchar_t>(*wide), A_NORMAL};
      }
    }
  }
}

short CursesView::pairFor(short fg, short bg) {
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

CursesView::Look CursesView::lookOf(std::uint8_t attr) {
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

void CursesView::putChar(int y, int x, wchar_t ch, std::uint32_t attrs, short pair) {
  wchar_t text[2] = {ch, L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void CursesView::drawCell(int y, int column, const Cell& cell) {
  Look look = lookOf(cell.attr);
  const Glyph& g = glyphs_[cell.ch];
  if (model_->width != 40) {
    putChar(y, column - 1, g.ch, g.attrs | look.attrs, look.pair);
    return;
  }
  // 40 columns: every cell is two terminal columns wide.
  int x = 2 * (column - 1);
  const Glyph& wide = wideGlyphs_[cell.ch];
  if (wide.ch != 0) {
    putChar(y, x, wide.ch, wide.attrs | look.attrs, look.pair);
  } else {
    putChar(y, x, g.ch, g.attrs | look.attrs, look.pair);
    putChar(y, x + 1, L' ', look.attrs, look.pair);
  }
}

void CursesView::showCursor(bool visible) {
  int want = visible ? 1 : 0;
  if (cursorShown_ == want) return;
  curs_set(want);
  cursorShown_ = want;
}

void CursesView::refit() {
  // On the way out the screen is shown whatever the size: the error stop's
  // line on row 24 also goes to stderr.
  bool row24Blank = last_ || model_ == nullptr || rowShowsBlank(*model_, 24);
  Fit fit = fitOf(LINES, COLS, row24Blank);
  if (fit != fit_) {
    garbled_ = true;
    fullRedraw_ = true;
  }
  fit_ = fit;
}

void CursesView::presentNotice() {
  // The model goes on; the notice stands in for it until the window fits.
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, kTooSmall, -1);
  leaveok(stdscr, TRUE);
  showCursor(false);
  wnoutrefresh(stdscr);
  doupdate();
  fullRedraw_ = true;
}

void CursesView::presentLast() {
  if (!last_) fullRedraw_ = true;
  last_ = true;
  present();
}

void CursesView::present() {
  if (screen_ == nullptr) return;
  drawn_ = true;
  refit();
  if (fit_ == Fit::kTooSmall && !last_) {
    presentNotice();
    return;
  }
  if (model_ == nullptr) {
    doupdate();
    return;
  }
  const Screen& m = *model_;
  if (m.width != shown_.width) fullRedraw_ = true;
  if (fullRedraw_) werase(stdscr);
  if (garbled_) clearok(curscr, TRUE);
  for (int r = 1; r <= Screen::kRows; ++r) {
    // Most rows are as they were: one comparison of the whole row first.
    if (!fullRedraw_ && std::memcmp(&m.cells[r - 1], &shown_.cells[r - 1],
                                    sizeof(Cell) * static_cast<std::size_t>(m.width)) == 0) {
      continue;
    }
    int y = terminalRowOf(r, fit_) - 1;
    bool onTerminal = y >= 0 && y < LINES;
    for (int c = 1; c <= m.width; ++c) {
      const Cell& cell = m.at(r, c);
      if (fullRedraw_ || !(cell == shown_.at(r, c))) {
        if (onTerminal) drawCell(y, c, cell);
        shown_.at(r, c) = cell;
      }
    }
  }
  shown_.width = m.width;
  fullRedraw_ = false;
  garbled_ = false;

  int y = terminalRowOf(m.row, fit_) - 1;
  int x = m.width == 40 ? 2 * (m.column - 1) : m.column - 1;
  bool visible =
      m.cursorVisible && y >= 0 && y < LINES && m.column >= 1 && m.column <= m.width && x < COLS;
  if (!visible) showCursor(false);
  if (visible) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, y, x);
  } else {
    leaveok(stdscr, TRUE);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (visible) showCursor(true);
}

void CursesView::checkSize() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
    garbled_ = true;
  }
  refit();
  fullRedraw_ = true;
}

void CursesView::resume() {
  cursorShown_ = -1;
  doupdate();
  checkSize();
  garbled_ = true;
}

void CursesView::continued() {
  // The shell may have set its own modes meanwhile.
  reset_prog_mode();
  checkSize();
  garbled_ = true;
}

void CursesView::leave() {
  if (screen_ == nullptr) return;
  curs_set(1);
  cursorShown_ = 1;
  endwin();
}

void CursesView::leaveAtEnd() {
  if (screen_ == nullptr) return;
  leave();
  // endwin leaves the cursor on the terminal's last row: put it below the
  // last text instead, where the shell goes on.
  writeAll(endCursorText());
}

void CursesView::bell() {
  beep();
}

}  // namespace dozovu

// <term.h> defines a macro for every terminfo capability (`bell`, `lines`,
// `columns`...), so it comes in last, for the one function that needs it.
#include <term.h>

namespace dozovu {

Terminfo checkTerminfo(const char* name, int fd) {
  skipExtendedCapabilities();
  int status = 0;
  if (setupterm(name, fd, &status) != OK) {
    if (status == -1) return Terminfo::kNoDatabase;
    if (status == 1) return Terminfo::kCannotAddress;  // a hardcopy terminal
    return Terminfo::kUnknown;
  }
  const char* cup = tigetstr("cup");
  bool addressable = hasCap(cup);
  del_curterm(cur_term);
  return addressable ? Terminfo::kUsable : Terminfo::kCannotAddress;
}

}  // namespace dozovu
