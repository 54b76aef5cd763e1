#include "console/terminal/terminal_platform.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "console/program_end.h"
#include "console/terminal/curses_view.h"
#include "console/terminal/held_stderr.h"
#include "console/terminal/input.h"
#include "console/terminal/resources.h"
#include "console/terminal/screen_news.h"
#include "console/terminal/terminfo_caps.h"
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

// What a failure to read terminfo or to start curses was in truth when it
// was a shortage, which curses reports as an unknown terminal: null if none.
// `err` is errno as the failure left it.
const char* shortage(int err) {
  if (descriptorsShort(kInFd, 1)) return kNoDescriptors;
  if (err == ENOMEM || memoryShort(kMemoryToRun)) return kNoMemory;
  return nullptr;
}

// A terminfo entry is a file named after TERM: a longer name cannot exist,
// and curses would report it as a missing database.
constexpr std::size_t kMaxTermName = 255;

// The three parts put together: the tty's modes and signals, the curses
// view, the input; the backend decides what each event means for the others.
class CursesTerminal final : public TerminalPlatform, private SignalSource, private ScreenSide {
 public:
  // `tty` has been taken already.
  CursesTerminal(std::unique_ptr<Tty> tty, const TerminalSettings& settings)
      : tty_(std::move(tty)),
        view_(kInFd, kOutFd),
        input_(kInFd, tty_->wakeFd(), *this),
        screenNews_(*this) {
    input_.setProctored(settings.proctored);
    view_.setMark(settings.mark);
  }
  ~CursesTerminal() override { restore(); }

  bool start(const char* term, std::string& error);
  void restore() override;

  void attach(const Screen* screen) override { view_.attach(screen); }
  Nanos now() override { return monotonicNow(); }
  bool eventsKnownWaiting() override { return tty_->signalled(); }
  void takeEvents(std::vector<InputEvent>& out) override {
    ScreenNews screen;
    input_.take(out, screen);
    screenNews_.tell(screen, out);
  }
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    ScreenNews screen;
    input_.await(deadline, out, screen);
    screenNews_.tell(screen, out);
  }
  void present() override;
  void suspendNow() override;
  void giveUp() override { restore(); }
  void bell() override { view_.bell(); }
  bool monochrome() const override { return view_.monochrome(); }
  void showLast() override;
  void reportAtEnd(std::string_view line) override { report_ += line; }

 private:
  // SignalSource
  SignalNews takeSignals() override { return tty_->takeSignals(); }

  // ScreenSide: the view takes the window again; the tty knows the
  // foreground.
  bool inForeground() const override { return tty_->inForeground(); }
  void continued() override { view_.continued(); }
  void resized() override { view_.checkSize(); }
  bool hidden() const override { return view_.hidden(); }

  void prepareRestore();

  std::unique_ptr<Tty> tty_;
  CursesView view_;
  TerminalInput input_;
  ScreenNewsJudge screenNews_;
  bool active_ = false;
  std::vector<std::string> restoreText_, preparedText_;
  std::string report_;  // for stderr once the terminal is given back
};

bool CursesTerminal::start(const char* term, std::string& error) {
  if (!view_.start(term)) {
    int err = errno;
    // Judged while the tty's descriptors are still open: the one curses
    // wanted may be the one missing.
    const char* lack = shortage(err);
    error = lack != nullptr ? lack : "dozovu: terminal TERM=" + shownName(term) + " neznam.";
    tty_->release();
    return false;
  }
  active_ = true;
  // Curses is up: a crash from here on also resets what it has set.
  prepareRestore();
  // Whatever curses made of raw(): our own modes, which curses then keeps.
  if (!tty_->enterRawMode(error)) {
    restore();
    return false;
  }
  view_.finishStart();
  prepareRestore();
  input_.setUtf8(view_.utf8());
  // A window too small from the start holds the test like one made small.
  if (view_.hidden()) screenNews_.tellFitNext();
  return true;
}

void CursesTerminal::present() {
  if (!active_) return;
  // Continued in the background (the news is still to be taken): the
  // screen waits for the way back, which paints it whole.
  if (tty_->signalled() && !tty_->inForeground()) return;
  // Curses' own writes cannot be made to wait on a non-blocking terminal:
  // make sure it blocks before each update.
  tty_->keepBlocking();
  view_.present();
  prepareRestore();
}

void CursesTerminal::showLast() {
  if (!active_) return;
  tty_->keepBlocking();
  view_.presentLast();
  prepareRestore();
}

void CursesTerminal::prepareRestore() {
  // What a fatal signal writes depends on the screen as now left.
  view_.restoreText(restoreText_);
  if (restoreText_ == preparedText_) return;
  tty_->prepareRestore(restoreText_);
  preparedText_ = restoreText_;
}

void CursesTerminal::restore() {
  if (!active_) return;
  active_ = false;
  view_.leaveAtEnd();
  tty_->release();
  // What was written to stderr meanwhile comes out below the last screen.
  held_stderr::release();
  if (!report_.empty()) {
    std::fputs(report_.c_str(), stderr);
    std::fflush(stderr);
    report_.clear();
  }
}

void CursesTerminal::suspendNow() {
  if (tty_->inForeground()) {
    view_.leave();
    tty_->stopLikeAJob();
  } else {
    // The shell has the terminal already: curses leaves nothing to it.
    tty_->stopUntilForeground();
  }
  // Back (fg): take the terminal again and paint all of it, as every
  // present does (blocking output, the restore text prepared anew).
  view_.resume();
  present();
  // The window may have changed while the shell had it, and its SIGWINCH
  // went to the shell: the gate is to hear whether the screen can be seen.
  screenNews_.tellFitNext();
}

}  // namespace

Nanos monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::optional<CheckedTerminal> TerminalPlatform::check(std::string& error) {
  if (!isatty(kInFd)) {
    error = "dozovu: standardni vstup neni terminal.";
    return std::nullopt;
  }
  if (!isatty(kOutFd)) {
    error = "dozovu: standardni vystup neni terminal.";
    return std::nullopt;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "dozovu: promenna TERM neni nastavena.";
    return std::nullopt;
  }
  std::string name = shownName(term);
  if (std::strlen(term) > kMaxTermName) {
    error = "dozovu: nazev terminalu v promenne TERM je prilis dlouhy.";
    return std::nullopt;
  }
  if (std::strcmp(term, "dumb") == 0) {
    error = "dozovu: terminal TERM=dumb neumi ovladat obrazovku.";
    return std::nullopt;
  }
  // Room for all that start-up and the run take from here, looked for
  // before curses, which reports either shortage as an unknown terminal,
  // or calls exit() for want of memory.
  if (memoryShort(kMemoryToRun)) {
    error = kNoMemory;
    return std::nullopt;
  }
  if (descriptorsShort(kInFd, kDescriptorsToTake)) {
    error = kNoDescriptors;
    return std::nullopt;
  }
  held_stderr::hold();
  Terminfo entry = checkTerminfo(term, kOutFd);
  int err = errno;
  // Curses warns, and goes on, when the entry's file is corrupt.
  bool damaged = !held_stderr::text().empty();
  held_stderr::discard();
  const char* lack = entry != Terminfo::kUsable ? shortage(err) : nullptr;
  if (lack != nullptr) {
    error = lack;
  } else if (damaged) {
    error = "dozovu: popis terminalu TERM=" + name + " (terminfo) je poskozeny.";
  } else {
    switch (entry) {
      case Terminfo::kUsable:
        return CheckedTerminal{term};
      case Terminfo::kUnknown:
        error = "dozovu: terminal TERM=" + name + " neznam.";
        break;
      case Terminfo::kNoDatabase:
        error = "dozovu: popisy terminalu (terminfo) nejsou k dispozici.";
        break;
      case Terminfo::kCannotAddress:
        error = "dozovu: terminal TERM=" + name + " neumi ovladat obrazovku.";
        break;
    }
  }
  held_stderr::release();
  return std::nullopt;
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::take(const CheckedTerminal& checked,
                                                         const TerminalSettings& settings,
                                                         std::string& error) {
  held_stderr::hold();
  // The tty first, before newterm, so that curses keeps its hands off the
  // signals, and before any object of the backend: a lack of descriptors
  // shows here.
  auto tty = std::make_unique<Tty>(kInFd, kOutFd, settings.atFatalSignal);
  if (tty->take(error)) {
    auto terminal = std::make_unique<CursesTerminal>(std::move(tty), settings);
    if (terminal->start(checked.term.c_str(), error)) {
      // Curses' warnings about the entry, judged by the checks already.
      held_stderr::discard();
      return terminal;
    }
  }
  held_stderr::discard();
  held_stderr::release();
  return nullptr;
}

}  // namespace dozovu
