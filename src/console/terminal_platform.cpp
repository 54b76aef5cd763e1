#include "console/terminal_platform.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/glyphs.h"
#include "console/key_decoder.h"
#include "console/program_end.h"
#include "console/signal_line.h"

namespace dozovu {
namespace {

constexpr int kInFd = STDIN_FILENO;
constexpr int kOutFd = STDOUT_FILENO;
constexpr int kTermRows = Screen::kRows;
constexpr int kTermColumns = Screen::kMaxWidth;

constexpr const char* kTooSmall = "Okno je prilis male. Zvetsete ho prosim alespon na 80 x 25 znaku.";

enum class Terminfo { kUsable, kUnknown, kNoDatabase, kCannotAddress };
// Defined at the end of the file, where <term.h> and its macros come in.
Terminfo checkTerminfo(const char* name);

// What the signal handlers share with the program. Only async-signal-safe
// use inside the handlers: flags, write(), tcsetattr().
struct SignalShared {
  volatile sig_atomic_t active = 0;  // the terminal is ours: restore it on a fatal signal
  volatile sig_atomic_t interrupted = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t stopRequested = 0;
  volatile sig_atomic_t signalled = 0;  // any of the above: the self-pipe has a byte
  int wakeFd = -1;  // write end of the self-pipe
  termios saved{};
  std::array<char, 512> restoreText{};
  std::size_t restoreLength = 0;
};
SignalShared shared;

void wake() {
  int saved = errno;
  if (shared.wakeFd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(shared.wakeFd, &byte, 1);
  }
  errno = saved;
}

void onWakingSignal(int sig) {
  switch (sig) {
    case SIGINT: shared.interrupted = 1; break;
    case SIGWINCH: shared.resized = 1; break;
    case SIGCONT: shared.continued = 1; break;
    case SIGTSTP: shared.stopRequested = 1; break;
    default: break;
  }
  shared.signalled = 1;
  wake();
}

// Gives the terminal back, then dies of the signal as if it had no handler.
void onFatalSignal(int sig) {
  if (shared.active) {
    shared.active = 0;
    tcsetattr(kInFd, TCSANOW, &shared.saved);
    [[maybe_unused]] ssize_t n = write(kOutFd, shared.restoreText.data(), shared.restoreLength);
  }
  signal_line::writeFromHandler();  // the run's record, when one is kept
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

constexpr int kWakingSignals[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// A terminfo string without its padding marks ("$<5>"), which only curses'
// own output routine understands.
std::string withoutPadding(const char* cap) {
  std::string out;
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return out;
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

// TERM as it may appear in a message: plain printable ASCII, not too long.
std::string shownName(const char* name) {
  std::string out;
  for (const char* p = name; *p != '\0' && out.size() < 40; ++p) {
    out += (*p >= 0x20 && *p <= 0x7E) ? *p : '?';
  }
  return out;
}

Nanos monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// PC colour numbers 0 to 7 in curses' numbering.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

const cchar_t* lineGlyph(BoxPiece piece) {
  if (piece.doubled) {
    switch (piece.shape) {
      case BoxShape::kHorizontal: return WACS_D_HLINE;
      case BoxShape::kVertical: return WACS_D_VLINE;
      case BoxShape::kDownRight: return WACS_D_ULCORNER;
      case BoxShape::kDownLeft: return WACS_D_URCORNER;
      case BoxShape::kUpRight: return WACS_D_LLCORNER;
      case BoxShape::kUpLeft: return WACS_D_LRCORNER;
      case BoxShape::kVerticalRight: return WACS_D_LTEE;
      case BoxShape::kVerticalLeft: return WACS_D_RTEE;
      case BoxShape::kDownHorizontal: return WACS_D_TTEE;
      case BoxShape::kUpHorizontal: return WACS_D_BTEE;
      case BoxShape::kCross: return WACS_D_PLUS;
    }
  }
  switch (piece.shape) {
    case BoxShape::kHorizontal: return WACS_HLINE;
    case BoxShape::kVertical: return WACS_VLINE;
    case BoxShape::kDownRight: return WACS_ULCORNER;
    case BoxShape::kDownLeft: return WACS_URCORNER;
    case BoxShape::kUpRight: return WACS_LLCORNER;
    case BoxShape::kUpLeft: return WACS_LRCORNER;
    case BoxShape::kVerticalRight: return WACS_LTEE;
    case BoxShape::kVerticalLeft: return WACS_RTEE;
    case BoxShape::kDownHorizontal: return WACS_TTEE;
    case BoxShape::kUpHorizontal: return WACS_BTEE;
    case BoxShape::kCross: return WACS_PLUS;
  }
  return WACS_PLUS;
}

// Whether the terminal's line set (terminfo acsc: pairs of the VT100 name
// and the terminal's own character) has the line named `code`.
bool hasInLineSet(const char* acsc, wchar_t code) {
  if (acsc == nullptr || acsc == reinterpret_cast<char*>(-1)) return false;
  for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (static_cast<unsigned char>(p[0]) == code) return true;
  }
  return false;
}

class CursesTerminal final : public TerminalPlatform {
 public:
  ~CursesTerminal() override {
    restore();
    if (screen_ != nullptr) delscreen(screen_);
  }

  // False, with `error` set, when curses cannot take the terminal.
  bool start(const char* term, std::string& error);

  void restore() override;

  void attach(const Screen* screen) override {
    model_ = screen;
    fullRedraw_ = true;
  }
  Nanos now() override { return monotonicNow(); }
  std::optional<Key> readKey() override;
  void wait(std::optional<Nanos> deadline) override;
  bool takeBreak() override {
    bool b = break_;
    break_ = false;
    return b;
  }
  std::optional<Nanos> takePauseStart() override {
    auto p = pauseStart_;
    pauseStart_.reset();
    return p;
  }
  std::vector<PauseReport> takePauseReports() override {
    std::vector<PauseReport> out(pauseReports_.begin(), pauseReports_.end());
    pauseReports_.clear();
    return out;
  }
  void bell() override { beep(); }
  bool monochrome() const override { return monochrome_; }
  void flush() override { present(); }

 private:
  struct Look {
    attr_t attrs;
    short pair;
  };
  // How a byte is drawn: its character and the attributes it brings along
  // (A_ALTCHARSET for the terminal's line set).
  struct Glyph {
    wchar_t ch;
    attr_t attrs;
  };

  void installSignals();
  void uninstallSignals();
  void prepareGlyphs();
  void present();
  void drawCell(int row, int column, const Cell& cell);
  void putChar(int y, int x, wchar_t ch, attr_t attrs, short pair);
  Look lookOf(std::uint8_t attr);
  short pairFor(short fg, short bg);
  void checkSize();
  void showCursor(bool visible);

  // Input: everything is taken in through these, in the order it arrived.
  void takeInAvailable();
  void readTty();
  void handleSignals();
  void expireIfDue();
  void process(const std::vector<KeyEvent>& events);
  void blockOnce(std::optional<Nanos> deadline);
  void holdWhilePaused();
  void suspend();
  [[noreturn]] void lost();
  void endKeyPause();
  void reportPause(PauseCause cause, Nanos start);

  SCREEN* screen_ = nullptr;
  bool active_ = false;
  termios saved_{};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  struct sigaction oldWaking_[std::size(kWakingSignals)]{};
  struct sigaction oldFatal_[std::size(kFatalSignals)]{};
  struct sigaction oldPipe_ {};
  bool signalsInstalled_ = false;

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

  KeyDecoder decoder_;
  std::deque<Key> queue_;
  bool break_ = false;
  bool pausing_ = false;
  bool newInput_ = false;
  std::optional<Nanos> pauseStart_;
  // For the run's record: pauses that ended, and when the current ones began.
  std::deque<PauseReport> pauseReports_;
  Nanos keyPauseSince_ = 0;
  Nanos tooSmallSince_ = 0;
};

bool CursesTerminal::start(const char* term, std::string& error) {
  if (tcgetattr(kInFd, &saved_) != 0) {
    error = "dozovu: rezim terminalu nelze zjistit.";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = "dozovu: nelze pripravit obsluhu signalu.";
    return false;
  }
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  shared.saved = saved_;
  shared.wakeFd = wakeWrite_;
  shared.restoreLength = 0;
  shared.interrupted = 0;
  shared.resized = 0;
  shared.continued = 0;
  shared.stopRequested = 0;
  // Before newterm, so that curses keeps its hands off these signals.
  installSignals();

  screen_ = newterm(term, stdout, stdin);
  if (screen_ == nullptr) {
    uninstallSignals();
    error = "dozovu: terminal TERM=" + shownName(term) + " neznam.";
    return false;
  }
  set_term(screen_);
  active_ = true;
  // Until a screen has once been through endwin, ncurses sends its output
  // after every cursor move; after it, each update goes out in one write.
  endwin();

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
  // Make sure of the modes whatever curses made of raw(): Ctrl+S, Ctrl+Q,
  // Ctrl+C and Ctrl+Z must reach us as bytes, 8 bits wide, CR as CR.
  termios mode{};
  if (tcgetattr(kInFd, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ISTRIP | ICRNL | INLCR | IGNCR | BRKINT);
    mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(kInFd, TCSANOW, &mode);
    def_prog_mode();
  }

  std::string text = withoutPadding(tigetstr("sgr0")) + withoutPadding(tigetstr("cnorm")) +
                     withoutPadding(tigetstr("rmcup"));
  shared.restoreLength = std::min(text.size(), shared.restoreText.size());
  std::memcpy(shared.restoreText.data(), text.data(), shared.restoreLength);
  shared.active = 1;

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
  decoder_ = KeyDecoder(utf8_);
  prepareGlyphs();
  showCursor(false);
  checkSize();
  return true;
}

void CursesTerminal::installSignals() {
  struct sigaction act {};
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  act.sa_handler = onWakingSignal;
  for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) {
    sigaction(kWakingSignals[i], &act, &oldWaking_[i]);
  }
  act.sa_flags = 0;
  act.sa_handler = onFatalSignal;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &act, &oldFatal_[i]);
    // Started under nohup: a hangup stays ignored, and the lost terminal is
    // noticed on the next read instead.
    if (kFatalSignals[i] == SIGHUP && oldFatal_[i].sa_handler == SIG_IGN) {
      sigaction(SIGHUP, &oldFatal_[i], nullptr);
    }
  }
  act.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &act, &oldPipe_);
  signalsInstalled_ = true;
}

void CursesTerminal::uninstallSignals() {
  if (!signalsInstalled_) return;
  signalsInstalled_ = false;
  shared.active = 0;
  for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) {
    sigaction(kWakingSignals[i], &oldWaking_[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &oldFatal_[i], nullptr);
  }
  sigaction(SIGPIPE, &oldPipe_, nullptr);
  shared.wakeFd = -1;
  close(wakeRead_);
  close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
}

void CursesTerminal::restore() {
  if (!active_) return;
  active_ = false;
  shared.active = 0;
  curs_set(1);
  endwin();
  tcsetattr(kInFd, TCSADRAIN, &saved_);
  uninstallSignals();
}

void CursesTerminal::prepareGlyphs() {
  const char* acsc = tigetstr("acsc");
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    Glyph& g = glyphs_[b];
    g = Glyph{static_cast<wchar_t>(asciiGlyphOf(byte)), A_NORMAL};
    if (utf8_) {
      auto wc = static_cast<wchar_t>(glyphOf(byte));
      // A glyph the terminal would not show in one cell gets its stand-in.
      if (wcwidth(wc) == 1) g.ch = wc;
      if (auto wide = fullwidthGlyphOf(byte); wide && wcwidth(static_cast<wchar_t>(*wide)) == 2) {
        wideGlyphs_[b] = Glyph{static_cast<wchar_t>(*wide), A_NORMAL};
      }
    } else if (auto piece = boxPieceOf(byte)) {
      // The terminal's line set. Few terminals have double lines there
      // (curses would show ASCII instead); the single lines look nearer.
      wchar_t wch[CCHARW_MAX + 1] = {};
      attr_t attrs = 0;
      short pair = 0;
      getcchar(lineGlyph(*piece), wch, &attrs, &pair, nullptr);
      if (piece->doubled && !hasInLineSet(acsc, wch[0])) {
        getcchar(lineGlyph(BoxPiece{piece->shape, false}), wch, &attrs, &pair, nullptr);
      }
      if ((attrs & A_ALTCHARSET) != 0) g = Glyph{wch[0], A_ALTCHARSET};
    }
  }
}

short CursesTerminal::pairFor(short fg, short bg) {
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

CursesTerminal::Look CursesTerminal::lookOf(std::uint8_t attr) {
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

void CursesTerminal::putChar(int y, int x, wchar_t ch, attr_t attrs, short pair) {
  wchar_t text[2] = {ch, L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void CursesTerminal::drawCell(int row, int column, const Cell& cell) {
  Look look = lookOf(cell.attr);
  const Glyph& g = glyphs_[cell.ch];
  int y = row - 1;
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

void CursesTerminal::showCursor(bool visible) {
  int want = visible ? 1 : 0;
  if (cursorShown_ == want) return;
  curs_set(want);
  cursorShown_ = want;
}

void CursesTerminal::present() {
  if (!active_) return;
  if (tooSmall_) {
    // The model goes on; the notice stands in for it until the window fits.
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    mvwaddnstr(stdscr, 0, 0, kTooSmall, -1);
    leaveok(stdscr, TRUE);
    showCursor(false);
    wnoutrefresh(stdscr);
    doupdate();
    fullRedraw_ = true;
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
    for (int c = 1; c <= m.width; ++c) {
      const Cell& cell = m.at(r, c);
      if (fullRedraw_ || !(cell == shown_.at(r, c))) {
        drawCell(r, c, cell);
        shown_.at(r, c) = cell;
      }
    }
  }
  shown_.width = m.width;
  fullRedraw_ = false;
  garbled_ = false;

  bool visible = m.cursorVisible && m.row >= 1 && m.row <= Screen::kRows && m.column >= 1 &&
                 m.column <= m.width;
  if (!visible) showCursor(false);
  if (visible) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, m.row - 1, m.width == 40 ? 2 * (m.column - 1) : m.column - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (visible) showCursor(true);
}

void CursesTerminal::checkSize() {
  winsize ws{};
  if (ioctl(kOutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
    garbled_ = true;
  }
  bool small = LINES < kTermRows || COLS < kTermColumns;
  if (small != tooSmall_) garbled_ = true;
  if (small && !tooSmall_) tooSmallSince_ = now();
  if (!small && tooSmall_) reportPause(PauseCause::kTooSmall, tooSmallSince_);
  tooSmall_ = small;
  fullRedraw_ = true;
}

std::optional<Key> CursesTerminal::readKey() {
  takeInAvailable();
  holdWhilePaused();
  if (queue_.empty()) return std::nullopt;
  Key k = std::move(queue_.front());
  queue_.pop_front();
  return k;
}

void CursesTerminal::wait(std::optional<Nanos> deadline) {
  present();
  newInput_ = false;
  takeInAvailable();
  holdWhilePaused();
  while (!newInput_) {
    if (deadline && now() >= *deadline) return;
    blockOnce(deadline);
    holdWhilePaused();
  }
}

void CursesTerminal::takeInAvailable() {
  handleSignals();
  readTty();
  expireIfDue();
}

void CursesTerminal::readTty() {
  // Bounded, so that a flood of input cannot hold the program here.
  for (int round = 0; round < 16; ++round) {
    pollfd p{kInFd, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      lost();
    }
    if (r == 0) return;
    if ((p.revents & POLLNVAL) != 0) lost();
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) == 0) return;
    char buf[4096];
    ssize_t n = read(kInFd, buf, sizeof buf);
    if (n > 0) {
      std::vector<KeyEvent> events;
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now(), events);
      process(events);
      if (static_cast<std::size_t>(n) < sizeof buf) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    lost();  // end of input, or the terminal hung up (EIO)
  }
}

void CursesTerminal::expireIfDue() {
  auto due = decoder_.deadline();
  if (!due || now() < *due) return;
  std::vector<KeyEvent> events;
  decoder_.expire(events);
  process(events);
}

void CursesTerminal::handleSignals() {
  // Checked on every look at the input: a flag, not a system call.
  if (!shared.signalled) return;
  shared.signalled = 0;
  char drain[64];
  while (read(wakeRead_, drain, sizeof drain) > 0) {
  }
  if (shared.interrupted) {
    shared.interrupted = 0;
    break_ = true;
    endKeyPause();
    newInput_ = true;
  }
  if (shared.stopRequested) {
    shared.stopRequested = 0;
    suspend();
  }
  if (shared.continued) {
    shared.continued = 0;
    // Back from a stop we did not ask for: the shell may have set its own modes.
    reset_prog_mode();
    checkSize();
    garbled_ = true;
    present();
    newInput_ = true;
  }
  if (shared.resized) {
    shared.resized = 0;
    checkSize();
    present();
    newInput_ = true;
  }
}

void CursesTerminal::process(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& e : events) {
    switch (e.type) {
      case KeyEvent::Type::kKey:
        if (pausing_) {
          endKeyPause();  // the key that ends a pause is swallowed
        } else {
          queue_.push_back(e.key);
        }
        newInput_ = true;
        break;
      case KeyEvent::Type::kBreak:
        break_ = true;
        endKeyPause();
        newInput_ = true;
        break;
      case KeyEvent::Type::kPause:
        if (!pauseStart_) pauseStart_ = now();
        if (!pausing_) {
          pausing_ = true;
          keyPauseSince_ = now();
          present();
        }
        break;
      case KeyEvent::Type::kSuspend:
        suspend();
        break;
    }
  }
}

void CursesTerminal::blockOnce(std::optional<Nanos> deadline) {
  std::optional<Nanos> until = deadline;
  if (auto escape = decoder_.deadline()) until = until ? std::min(*until, *escape) : *escape;
  timespec ts{};
  timespec* timeout = nullptr;
  if (until) {
    Nanos left = std::max<Nanos>(0, *until - now());
    ts.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(left % 1'000'000'000);
    timeout = &ts;
  }
  pollfd fds[2] = {{kInFd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  if (ppoll(fds, 2, timeout, nullptr) < 0 && errno != EINTR) lost();
  takeInAvailable();
}

void CursesTerminal::holdWhilePaused() {
  // Nothing of the program runs until the pause is over; the clock goes on.
  while (pausing_) blockOnce(std::nullopt);
}

void CursesTerminal::suspend() {
  Nanos since = now();
  if (!pauseStart_) pauseStart_ = since;
  showCursor(true);
  endwin();
  tcsetattr(kInFd, TCSADRAIN, &saved_);
  // Stop like any job: the default action of SIGTSTP.
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &old);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // Back (fg): take the terminal again and paint all of it.
  cursorShown_ = -1;
  shared.continued = 0;
  doupdate();
  checkSize();
  garbled_ = true;
  present();
  newInput_ = true;
  reportPause(PauseCause::kSuspend, since);
}

void CursesTerminal::endKeyPause() {
  if (!pausing_) return;
  pausing_ = false;
  reportPause(PauseCause::kPauseKey, keyPauseSince_);
}

void CursesTerminal::reportPause(PauseCause cause, Nanos start) {
  if (pauseReports_.size() == kPauseReportsKept) pauseReports_.pop_front();
  pauseReports_.push_back(PauseReport{cause, start, now()});
}

void CursesTerminal::lost() {
  restore();
  throw ProgramEnd{kExitNoTerminal};
}

}  // namespace

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(std::string& error) {
  if (!isatty(kInFd)) {
    error = "dozovu: standardni vstup neni terminal.";
    return nullptr;
  }
  if (!isatty(kOutFd)) {
    error = "dozovu: standardni vystup neni terminal.";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "dozovu: promenna TERM neni nastavena.";
    return nullptr;
  }
  std::string name = shownName(term);
  if (std::strcmp(term, "dumb") == 0) {
    error = "dozovu: terminal TERM=dumb neumi ovladat obrazovku.";
    return nullptr;
  }
  switch (checkTerminfo(term)) {
    case Terminfo::kUsable:
      break;
    case Terminfo::kUnknown:
      error = "dozovu: terminal TERM=" + name + " neznam.";
      return nullptr;
    case Terminfo::kNoDatabase:
      error = "dozovu: popisy terminalu (terminfo) nejsou k dispozici.";
      return nullptr;
    case Terminfo::kCannotAddress:
      error = "dozovu: terminal TERM=" + name + " neumi ovladat obrazovku.";
      return nullptr;
  }
  auto terminal = std::make_unique<CursesTerminal>();
  if (!terminal->start(term, error)) return nullptr;
  return terminal;
}

}  // namespace dozovu

// <term.h> defines a macro for every terminfo capability (`bell`, `lines`,
// `columns`...), so it comes in last, for the one function that needs it.
#include <term.h>

namespace dozovu {
namespace {

Terminfo checkTerminfo(const char* name) {
  int status = 0;
  if (setupterm(name, kOutFd, &status) != OK) {
    if (status == -1) return Terminfo::kNoDatabase;
    if (status == 1) return Terminfo::kCannotAddress;  // a hardcopy terminal
    return Terminfo::kUnknown;
  }
  const char* cup = tigetstr("cup");
  bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressable ? Terminfo::kUsable : Terminfo::kCannotAddress;
}

}  // namespace
}  // namespace dozovu
