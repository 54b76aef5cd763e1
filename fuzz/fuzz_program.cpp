// The whole program on the headless backend, driven by a key script decoded
// from the input. It must never crash, never end in the error stop, keep its
// shared state and cursor in range at every key poll, and, given a long idle
// tail, always get out: by the menu's quit path or through the evaluation.
//
// Input: the first byte sets the run up (bit 0: monochrome display; bit 1:
// append the idle tail and require the end, else stop 30 s after the
// script; bit 2: run twice and require the same result). Then one script
// event per byte:
//   0x00 s   extended key NUL + s (s = 0 gives Down)
//   0x01 n   wait n * 50 ms
//   0x02 n   wait n * 10 s (the 40 minutes run out within a few)
//   0x03 n   pause key held n * 100 ms
//   0x04     break key
//   0x05 n   wait n * 1.000003 ms (lands on both sides of tick boundaries)
//   0x06 b   key b, for the bytes taken as commands here (b = 0 gives Enter)
//   other    that byte as a key
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/headless_platform.h"
#include "console/program_end.h"
#include "run/program.h"
#include "widgets/run_state.h"

namespace dozovu {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_program: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// The headless backend, looking at the run each time the program polls for a
// key or waits: every poll is a point where the program's state is settled.
class CheckingPlatform : public HeadlessPlatform {
 public:
  // The state to look at; before it is given, only the cursor is checked.
  void watch(const TestState& state) { state_ = &state; }

  void takeEvents(std::vector<InputEvent>& out) override {
    checkState();
    HeadlessPlatform::takeEvents(out);
  }
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    checkState();
    HeadlessPlatform::awaitEvents(deadline, out);
  }

  void checkCursor() const {
    const Screen* s = screen();
    check(s != nullptr, "no screen attached");
    check(s->width == 40 || s->width == 80, "width is neither 40 nor 80");
    check(s->row >= 1 && s->row <= Screen::kRows, "cursor row off the screen");
    check(s->column >= 1 && s->column <= s->width, "cursor column off the screen");
  }

 private:
  void checkState() {
    checkCursor();
    if (state_ == nullptr) return;
    const TestState& state = *state_;
    check(state.score >= 0 && state.score <= 80, "score outside 0..80");
    check(state.score >= lastScore_, "score went down");
    // Nothing is judged without a key, so no key poll sees two more points.
    check(state.score <= lastScore_ + 1, "score rose by more than one between polls");
    lastScore_ = state.score;
    check(state.selection >= 0 && state.selection <= 10, "selection outside 0..10");
    check(state.busy == 0 || state.busy == 1, "busy neither 0 nor 1");
    check(state.minutesLeft >= 0 && state.minutesLeft <= 39, "minutes outside 0..39");
    check(state.secondsLeft >= 1 && state.secondsLeft <= 59, "seconds outside 1..59");
  }

  const TestState* state_ = nullptr;
  int lastScore_ = 0;
};

struct Script {
  bool monochrome = false;
  bool tail = false;
  bool repeat = false;
  bool anyBreak = false;
};

Script decode(const std::uint8_t* data, std::size_t size, HeadlessPlatform& p) {
  Script s;
  if (size == 0) return s;
  s.monochrome = (data[0] & 1) != 0;
  s.tail = (data[0] & 2) != 0;
  s.repeat = (data[0] & 4) != 0;
  std::size_t i = 1;
  auto operand = [&](std::uint8_t& out) {
    if (i >= size) return false;
    out = data[i++];
    return true;
  };
  while (i < size) {
    const std::uint8_t op = data[i++];
    std::uint8_t n = 0;
    switch (op) {
      case 0x00:
        if (!operand(n)) break;
        p.key(Key::extended(n == 0 ? scan::kDown : n));
        break;
      case 0x01:
        if (operand(n)) p.afterNanos(n * 50'000'000LL);
        break;
      case 0x02:
        if (operand(n)) p.afterNanos(static_cast<Nanos>(n) * 10 * HeadlessPlatform::kSecond);
        break;
      case 0x03:
        if (operand(n)) p.pause(n * 0.1);
        break;
      case 0x04:
        p.breakKey();
        s.anyBreak = true;
        break;
      case 0x05:
        if (operand(n)) p.afterNanos(n * 1'000'003LL);
        break;
      case 0x06:
        if (operand(n)) p.key(Key::character(n == 0 ? 13 : n));
        break;
      default:
        p.key(Key::character(op));
    }
  }
  return s;
}

bool showsAt(const Screen& s, int row, int column, std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (s.at(row, column + static_cast<int>(k)).ch != static_cast<std::uint8_t>(text[k]))
      return false;
  }
  return true;
}

bool sameScreen(const Screen& a, const Screen& b) {
  return a.width == b.width && a.row == b.row && a.column == b.column &&
         a.cursorVisible == b.cursorVisible && a.attr == b.attr && a.cells == b.cells;
}

struct Result {
  bool ended = false;
  int status = -1;
  TestState state;
  Screen screen;
  Nanos now = 0;
  std::size_t keysLeft = 0;
  std::size_t bells = 0;
};

Result runOnce(const std::uint8_t* data, std::size_t size, Script& script) {
  Result r;
  CheckingPlatform platform;
  Program program(platform);
  platform.watch(program.state());
  script = decode(data, size, platform);
  platform.setMonochrome(script.monochrome);
  if (script.tail) {
    // From any screen: the title, menu or instructions are left (the menu by
    // its quit entry or into the test), a running test times out within the
    // 40 minutes, and the evaluation and farewell get their keys.
    platform.after(3000).keys(" \r ").after(3000).keys(" x");
  } else {
    // The run stops half a minute after the script ends, time enough for the
    // pauses after each group and the farewell; without a stop a test under
    // way would count down its 40 minutes in every run, which would cost
    // most of the time of an execution.
    platform.after(30).stop();
  }

  try {
    r.status = program.run();
    r.ended = true;
  } catch (const ScriptEnd&) {
  }
  // Anything else thrown leaves here and is reported as a crash.

  platform.checkCursor();
  r.state = program.state();
  r.screen = program.console().screen();
  r.now = platform.now();
  r.keysLeft = platform.keysLeft();
  r.bells = platform.bells().size();
  return r;
}

void trace(const Result& r) {
  std::fprintf(stderr, "%s status %d, score %d, %.3f s virtual, %zu keys left, %zu bells\n",
               r.ended ? "ended" : "stuck", r.status, r.state.score,
               static_cast<double>(r.now) / HeadlessPlatform::kSecond, r.keysLeft, r.bells);
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::fprintf(stderr, "%2d|", row);
    for (int c = 1; c <= r.screen.width; ++c) {
      const std::uint8_t ch = r.screen.at(row, c).ch;
      std::fputc(ch >= 32 && ch < 127 ? ch : '.', stderr);
    }
    std::fprintf(stderr, "|\n");
  }
}

}  // namespace
}  // namespace dozovu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dozovu;
  Script script;
  const Result r = runOnce(data, size, script);
  if (std::getenv("FUZZ_PROGRAM_TRACE") != nullptr) trace(r);  // for triage

  check(r.state.score >= 0 && r.state.score <= 80, "score outside 0..80 at the end");
  if (r.ended) {
    check(r.status == kExitOk || (script.anyBreak && r.status == kExitBreak),
          "the program ended in the error stop");
    check(r.screen.width == 80, "the program ended in 40 columns");
    // Only the quit path, the farewell and the break key end the program.
    if (!script.anyBreak) {
      check(showsAt(r.screen, 10, 10, "Dekuji a tesim se na dalsi spolupraci") ||
                showsAt(r.screen, 10, 10, "Mnoho uspechu pri dalsi spolupraci preje"),
            "ended neither on the quit screen nor on the farewell screen");
    }
  }
  if (script.tail) check(r.ended, "stuck although the script ended with a long idle tail");
  if (script.repeat && !script.tail) {
    // Nothing may carry over from one run to the next within the process.
    Script again;
    const Result r2 = runOnce(data, size, again);
    check(r2.ended == r.ended && r2.status == r.status && r2.now == r.now &&
              r2.keysLeft == r.keysLeft && r2.bells == r.bells && r2.state.score == r.state.score &&
              r2.state.selection == r.state.selection && sameScreen(r2.screen, r.screen),
          "the same script gave another result the second time");
  }
  return 0;
}
