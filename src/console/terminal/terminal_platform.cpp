#include "console/terminal/terminal_platform.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/program_end.h"
#include "console/terminal/curses_view.h"
#include "console/terminal/input.h"
#include "console/terminal/tty.h"

namespace dozovu {
namespace {

constexpr int kInFd = STDIN_FILENO;
constexpr int kOutFd = STDOUT_FILENO;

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

// The three parts put together: the tty's modes and signals, the curses
// view, the input; the backend decides what each event means for the others.
class CursesTerminal final : public TerminalPlatform, private InputHost {
 public:
  CursesTerminal() : tty_(kInFd, kOutFd), view_(kInFd, kOutFd), input_(kInFd, -1, *this) {}
  ~CursesTerminal() override { restore(); }

  bool start(const char* term, std::string& error);
  void restore() override;

  void attach(const Screen* screen) override { view_.attach(screen); }
  Nanos now() override { return monotonicNow(); }
  std::optional<Key> readKey() override { return input_.readKey(); }
  void wait(std::optional<Nanos> deadline) override {
    present();
    input_.wait(deadline);
  }
  bool takeBreak() override { return input_.takeBreak(); }
  std::optional<Nanos> takePauseStart() override { return input_.takePauseStart(); }
  void bell() override { view_.bell(); }
  bool monochrome() const override { return view_.monochrome(); }
  void flush() override {
    if (active_) view_.presentLast();
  }
  void reportAtEnd(std::string_view line) override { report_ += line; }

 private:
  // InputHost
  SignalNews takeSignals() override { return tty_.takeSignals(); }
  void present() override {
    if (!active_) return;
    view_.present();
    // A fatal signal leaves the cursor below what is on the screen now.
    if (view_.restoreTextChanged()) tty_.prepareRestore(view_.restoreText());
  }
  bool screenHidden() override { return view_.hidden(); }
  void suspend() override;
  void continued() override { view_.continued(); }
  void resized() override {
    view_.checkSize();
    present();
  }
  [[noreturn]] void lost() override;

  Tty tty_;
  CursesView view_;
  TerminalInput input_;
  bool active_ = false;
  std::string report_;  // for stderr once the terminal is given back
};

bool CursesTerminal::start(const char* term, std::string& error) {
  // Before newterm, so that curses keeps its hands off the signals.
  if (!tty_.take(error)) return false;
  input_.watchWakeFd(tty_.wakeFd());
  if (!view_.start(term, error)) {
    tty_.release();
    error = "dozovu: terminal TERM=" + shownName(term) + " neznam.";
    return false;
  }
  active_ = true;
  // Whatever curses made of raw(): our own modes, which curses then keeps.
  std::string ignored;
  tty_.enterRawMode(ignored);
  view_.finishStart();
  tty_.prepareRestore(view_.restoreText());
  tty_.arm();
  input_.setUtf8(view_.utf8());
  return true;
}

void CursesTerminal::restore() {
  if (!active_) return;
  active_ = false;
  view_.leaveAtEnd();
  tty_.release();
  if (!report_.empty()) {
    std::fputs(report_.c_str(), stderr);
    std::fflush(stderr);
    report_.clear();
  }
}

void CursesTerminal::suspend() {
  view_.leave();
  tty_.stopLikeAJob();
  // Back (fg): take the terminal again and paint all of it.
  view_.resume();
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
  switch (checkTerminfo(term, kOutFd)) {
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
