/*
 * Runs the program or a single body on the headless platform and reports whether it ended,
 * returned or ran out of script. The other methods read the console's screen back as text for
 * comparison.
 */
#include "testkit/harness.h"

#include <cstdio>

namespace dozovu::testkit {

Outcome Harness::run(const std::function<void()>& body) {
  Outcome out;
  try {
    // A status comes back only if the program ended; a body that simply returns leaves ended false
    // and status -1.
    if (std::optional<int> status = program.run([&body](Context&) { body(); })) {
      out.ended = true;
      out.status = *status;
    }
  } catch (const ScriptEnd&) {
    // ScriptEnd passes through Program::run, which catches only RangeError and ProgramEnd.
    out.stuck = true;
  }
  return out;
}

Outcome Harness::runProgram() {
  Outcome out;
  try {
    out.status = program.run();
    out.ended = true;
  } catch (const ScriptEnd&) {
    out.stuck = true;
  }
  return out;
}

bool Harness::stopInItem(int n, double seconds,
                         const std::function<void(HeadlessPlatform&)>& more) {
  // Order matters: the right answers are scripted first, then the extra keys, then the stop.
  scriptRightUpTo(platform, n);
  if (more) more(platform);
  platform.after(seconds).stop();
  return runProgram().stuck;
}

std::string Harness::rawRow(int r) const {
  std::string s;
  const Screen& scr = console.screen();
  for (int c = 1; c <= scr.width; ++c) s.push_back(static_cast<char>(scr.at(r, c).ch));
  return s;
}

std::string Harness::row(int r) const {
  return cells(r, 1, console.screen().width);
}

std::string Harness::cells(int r, int c1, int c2) const {
  std::string s;
  for (int c = c1; c <= c2; ++c) {
    // Box codes become plain ASCII: corners +, horizontals =, verticals |.
    switch (console.screen().at(r, c).ch) {
      case 201:
      case 187:
      case 200:
      case 188:
        s.push_back('+');
        break;
      case 205:
        s.push_back('=');
        break;
      case 186:
        s.push_back('|');
        break;
      default:
        s.push_back(static_cast<char>(console.screen().at(r, c).ch));
    }
  }
  return s;
}

std::string Harness::dump() const {
  std::string s;
  for (int r = 1; r <= Screen::kRows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%2d|", r);
    s += num + row(r) + "|\n";
  }
  return s;
}

}  // namespace dozovu::testkit
