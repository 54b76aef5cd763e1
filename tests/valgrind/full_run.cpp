// Whole runs of the program on the headless backend, each from its entry to
// its end, for memory checkers: every path out (farewell after item 80, the
// time-out, the menu's quit entry, the break key) and the widgets' odd keys.
// Exits 0 when every run ended as expected, 1 otherwise.
#include <cstdio>
#include <functional>
#include <string>

#include "console/headless_platform.h"
#include "console/program_end.h"
#include "run/program.h"
#include "testkit/scripts.h"

namespace {

using namespace dozovu;

const Key kDown = Key::extended(scan::kDown);

void toFirstItem(HeadlessPlatform& p) {
  testkit::scriptToFirstItem(p);
}
void answerAllRight(HeadlessPlatform& p) {
  for (int n = 1; n <= 80; ++n) testkit::answerRight(p, n);
}

struct Case {
  const char* name;
  std::function<void(HeadlessPlatform&)> script;
  int score;  // expected at the end
  int status = kExitOk;
};

const Case kCases[] = {
    {"every answer right, then the rating and the farewell",
     [](HeadlessPlatform& p) {
       toFirstItem(p);
       answerAllRight(p);
       p.keys(" x");
     },
     80},
    {"Enter everywhere",
     [](HeadlessPlatform& p) {
       toFirstItem(p);
       p.keys(std::string(90, '\r')).keys(" x");
     },
     2},
    {"time-out while item 1 waits",
     [](HeadlessPlatform& p) {
       toFirstItem(p);
       p.after(2500).keys(" x");
     },
     0},
    {"quit from the start menu", [](HeadlessPlatform& p) { p.keys(" ").key(kDown).keys("\rx"); },
     0},
    {"break key in an answer field",
     [](HeadlessPlatform& p) {
       toFirstItem(p);
       p.keys(std::string(10, '\r')).keys("12").after(1).breakKey().keys("3\r");
     },
     1, kExitBreak},
    {"pauses, control bytes, extended keys and a long answer",
     [](HeadlessPlatform& p) {
       toFirstItem(p);
       p.keys(std::string(10, '\r'));
       p.pause(3).keys("\a\t\x0b\x0c\x1c\x1d\x1e\x1f\x1b\x08");
       p.key(Key::extended(scan::kF1)).key(Key::extended(scan::kDelete));
       p.keys(std::string(60, 'w') + "\r");
       p.after(2500).keys(" x");
     },
     1},
};

}  // namespace

int main() {
  int failures = 0;
  for (const Case& c : kCases) {
    HeadlessPlatform platform;
    c.script(platform);
    Program program(platform);
    bool ended = false;
    int status = -1;
    try {
      status = program.run();
      ended = true;
    } catch (const ScriptEnd&) {
    }
    const int score = program.state().score;
    const bool ok = ended && status == c.status && score == c.score;
    std::printf("%s: %s (score %d, status %d, %.1f s)\n", ok ? "ok  " : "FAIL", c.name, score,
                status, static_cast<double>(platform.now()) / HeadlessPlatform::kSecond);
    if (!ok) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
