// Pictures of the program's own screens for the README: the real program on
// the headless backend, driven by scripted keys to each screen, each screen
// written as an SVG. Every picture checks a text it must show, so a change of
// the program that moves a screen away from its script stops the tool rather
// than drawing the wrong screen.
//
//   dozovu_screenshots [--check] [DIR]      (DIR defaults to docs/screens)
//
// --check writes nothing and fails when a file in DIR differs from what the
// program shows now.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock_service.h"
#include "console/headless_platform.h"
#include "items/item.h"
#include "run/program.h"
#include "testkit/scripts.h"
#include "testkit/svg_screen.h"

namespace dozovu::testkit {
namespace {

using testkit::pick;
using testkit::scriptRightUpTo;

void answerWrong(HeadlessPlatform& p, int n) {
  const AnswerRule& rule = itemByNumber(n).rule;
  if (const auto* r = std::get_if<PickIndex>(&rule)) {
    pick(p, r->key == 1 ? 2 : 1);
  } else if (std::holds_alternative<PickPair>(rule)) {  // the same entry twice is never the pair
    pick(p, 1);
    pick(p, 1);
  } else {  // no key is empty or has the value 0
    p.keys("\r");
  }
}

// The two-second pause after each group, in virtual time, is 36 clock ticks.
constexpr double kGroupPause = 36.0 * ClockService::kTickNumerator / ClockService::kTickDenominator;

struct Shot {
  const char* file;
  const char* title;
  std::function<void(HeadlessPlatform&)> script;  // must end with stop()
  int row, column;                                // where `expect` must stand
  const char* expect;
  int score = -1;  // the score the screen must show, if any
};

const std::vector<Shot>& shots() {
  static const std::vector<Shot> list = {
      {"title.svg", "Title screen (40 columns)", [](HeadlessPlatform& p) { p.stop(); }, 4, 7,
       "DO - ZOVU"},
      {"menu.svg", "Start menu", [](HeadlessPlatform& p) { p.keys(" ").stop(); }, 10, 33,
       "Start programu"},
      {"instructions.svg", "Instructions", [](HeadlessPlatform& p) { p.keys(" \r").stop(); }, 10, 4,
       "DO-ZOVU obsahuje 80 otazek."},
      {"item02-synonyms.svg", "Item 2: synonyms, answered in a list",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 2);
         p.after(4).stop();
       },
       1, 60, "Otazka cislo: 2"},
      {"item13-series.svg", "Item 13: number series, 15 typed",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 13);
         p.keys("15").after(kGroupPause + 4).stop();
       },
       15, 40, "15"},
      {"item61-proverb.svg", "Item 61: proverbs",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 61);
         p.after(6 * kGroupPause + 4).stop();
       },
       1, 60, "Otazka cislo: 61"},
      {"item71-problem.svg", "Item 71: a word problem",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 71);
         p.after(7 * kGroupPause + 4).stop();
       },
       1, 60, "Otazka cislo: 71"},
      {"rating.svg", "Rating screen for 37 correct answers",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 38);
         for (int i = 38; i <= 80; ++i) answerWrong(p, i);
         p.after(8 * kGroupPause + 5).stop();
       },
       5, 30, "HODNOCENI  DO-ZOVUU", 37},
  };
  return list;
}

std::string textAt(const Screen& s, int row, int column, std::size_t length) {
  std::string t;
  for (int c = column; c < column + static_cast<int>(length) && c <= s.width; ++c) {
    t.push_back(static_cast<char>(s.at(row, c).ch));
  }
  return t;
}

// Runs the program to the shot's screen and draws it.
std::string take(const Shot& shot) {
  HeadlessPlatform platform;
  Program program(platform);
  shot.script(platform);
  try {
    const int status = program.run();
    throw std::runtime_error("the program ended (status " + std::to_string(status) + ")");
  } catch (const ScriptEnd&) {
    // The run waits at the screen we want.
  }
  const Screen& screen = program.console().screen();
  const std::string expect = shot.expect;
  const int row = shot.row;
  const int column = shot.column;
  if (textAt(screen, row, column, expect.size()) != expect) {
    throw std::runtime_error("expected \"" + expect + "\" at row " + std::to_string(row) +
                             ", column " + std::to_string(column) + ", found \"" +
                             textAt(screen, row, column, expect.size()) + "\"");
  }
  if (shot.score >= 0 && program.state().score != shot.score) {
    throw std::runtime_error("score " + std::to_string(program.state().score) + ", wanted " +
                             std::to_string(shot.score));
  }
  return screenSvg(screen, shot.title);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(int argc, char** argv) {
  bool check = false;
  std::filesystem::path dir = "docs/screens";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "usage: dozovu_screenshots [--check] [DIR]\n";
      return 2;
    } else {
      dir = arg;
    }
  }
  if (!check) std::filesystem::create_directories(dir);
  int failures = 0;
  for (const Shot& shot : shots()) {
    const std::filesystem::path path = dir / shot.file;
    std::string svg;
    try {
      svg = take(shot);
    } catch (const std::exception& e) {
      std::cerr << shot.file << ": " << e.what() << "\n";
      ++failures;
      continue;
    }
    if (check) {
      if (!std::filesystem::exists(path)) {
        std::cerr << path.string() << ": missing\n";
        ++failures;
      } else if (readFile(path) != svg) {
        std::cerr << path.string() << ": differs from the program's screen\n";
        ++failures;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    if (!out.flush()) {
      std::cerr << path.string() << ": cannot write\n";
      ++failures;
      continue;
    }
    std::cout << path.string() << "\n";
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace dozovu::testkit

int main(int argc, char** argv) {
  return dozovu::testkit::run(argc, argv);
}
