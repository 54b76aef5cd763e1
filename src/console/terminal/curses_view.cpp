#include "console/terminal/curses_view.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/terminal/terminfo_caps.h"

namespace dozovu {
namespace {

constexpr const char* kTooSmall =
    "Okno je prilis male. Zvetsete ho prosim alespon na 80 x 24 znaku.";

SCREEN* asScreen(void* p) {
  return static_cast<SCREEN*>(p);
}

}  // namespace

CursesView::~CursesView() {
  if (screen_ != nullptr) delscreen(asScreen(screen_));
}

bool CursesView::start(const char* term) {
  if (!takeScreen(term)) return false;
  onlyDraw();
  sgr0_ = capabilityText("sgr0");
  cnorm_ = capabilityText("cnorm");
  cup_ = capabilityAsIs("cup");
  return true;
}

bool CursesView::takeScreen(const char* term) {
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
  return true;
}

void CursesView::onlyDraw() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);
  leaveok(stdscr, TRUE);
  // The program never scrolls the terminal: no scroll hashing in updates.
  idlok(stdscr, FALSE);
}

void CursesView::finishStart() {
  def_prog_mode();
  colors_.start();
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  glyphs_ = cursesGlyphs(utf8_, fullwidthTitle(term_, utf8_));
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

void CursesView::putChar(int y, int x, wchar_t ch, std::uint32_t attrs, short pair) {
  wchar_t text[2] = {ch, L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void CursesView::drawCell(int y, int column, const Cell& cell) {
  CursesColors::Look look = colors_.lookOf(cell.attr);
  const Glyph& g = glyphs_.normal[cell.ch];
  if (model_->width != 40) {
    putChar(y, column - 1, g.ch, g.attrs | look.attrs, look.pair);
    return;
  }
  // 40 columns: every cell is two terminal columns wide.
  int x = 2 * (column - 1);
  const Glyph& wide = glyphs_.wide[cell.ch];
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
  drawRows(*model_);
  drawMark(*model_);
  placeCursor(*model_);
}

void CursesView::drawMark(const Screen& m) {
  for (const MarkCell& c : markCells(m, fit_, mark_)) {
    if (c.y < LINES && c.x < COLS) putChar(c.y, c.x, static_cast<wchar_t>(c.ch), A_REVERSE, 0);
  }
}

void CursesView::drawRows(const Screen& m) {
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
}

void CursesView::placeCursor(const Screen& m) {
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
