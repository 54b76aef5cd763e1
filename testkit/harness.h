#pragma once
// Harness: the headless harness: the real program code on the headless backend,
// with scripted keys and the virtual clock, and the screen read back as rows.
#include <functional>
#include <ostream>
#include <string>

#include "console/clock_service.h"
#include "console/headless_platform.h"
#include "console/text_console.h"
#include "run/program.h"
#include "testkit/scripts.h"
#include "widgets/context.h"
#include "widgets/run_state.h"

namespace dozovu::testkit {

inline constexpr Key kUp = Key::kUp;
inline constexpr Key kDown = Key::kDown;
inline constexpr Key kHome = Key::kHome;
inline constexpr Key kEnd = Key::kEnd;
inline constexpr Key kLeft = Key::kLeft;
inline constexpr Key kF1 = Key::kF1;

// A key of a test's script: a Key, or its text as takeKey yields it ("a",
// "\r"), for readable tables of keys.
struct ScriptKey {
  Key key;
  ScriptKey(Key k) : key(k) {}  // NOLINT(google-explicit-constructor): tables of keys
  ScriptKey(const char* text)   // NOLINT(google-explicit-constructor)
      : key(Key::ofText(text).value_or(Key())) {}
  operator Key() const { return key; }  // NOLINT(google-explicit-constructor)
};

struct Outcome {
  bool ended = false;  // the program ended (ProgramEnd)
  int status = -1;     // its exit status
  bool stuck = false;  // it waited for a key the script did not have
};

class Harness {
 public:
  HeadlessPlatform platform;
  Program program{platform};
  InputGate& input = program.input();
  ClockService& clock = program.clock();
  TextConsole& console = program.console();
  TestState& state = program.state();
  Context& ctx = program.context();

  // Runs `body` until it returns, the program ends or the script runs dry.
  Outcome run(const std::function<void()>& body);
  // The whole program from its entry.
  Outcome runProgram();
  // The whole program with items 1 .. n-1 answered right (n = 81: on to the
  // rating), then the keys of `more`, stopped `seconds` after the script;
  // true when it stopped there, waiting, rather than ending.
  bool stopInItem(int n, double seconds = 20,
                  const std::function<void(HeadlessPlatform&)>& more = {});

  // Row r as CP437 bytes, `width` of them.
  std::string rawRow(int r) const;
  // Row r with the box pieces shown as + = | (for readable row literals).
  std::string row(int r) const;
  // Columns c1..c2 of row r, as row() shows them.
  std::string cells(int r, int c1, int c2) const;
  std::uint8_t attr(int r, int c) const { return console.screen().at(r, c).attr; }
  std::uint8_t ch(int r, int c) const { return console.screen().at(r, c).ch; }
  // All 25 rows, numbered, for failure messages.
  std::string dump() const;
  double seconds() { return static_cast<double>(platform.now()) / HeadlessPlatform::kSecond; }
};

}  // namespace dozovu::testkit

namespace dozovu {
// Readable failures: "key 13", "key 0+72", "no key".
inline void PrintTo(const Key& k, std::ostream* os) {
  if (k.empty()) {
    *os << "no key";
  } else if (k.isExtended()) {
    *os << "key 0+" << static_cast<int>(k.scanCode());
  } else {
    *os << "key " << static_cast<int>(k.characterCode());
  }
}
}  // namespace dozovu
