// The screens the program shows on the headless backend for a whole run's
// key script, as JSON, for the browser tests to compare with what the page
// draws for the same keys.
//
//   dozovu_web_screens right|enter|mono
//
// right: every answer right; enter: Enter alone on every item; mono: the
// first screens of `right` without colours. Each step
// holds its keys (as the page numbers them: a character code, or 256 plus
// the scan code) and the screen after them: the rows as UTF-8 text, each
// row's attributes in hexadecimal, the cursor, and the exit status once the
// program has ended.
#include <cstdio>
#include <string>
#include <vector>

#include "console/glyphs.h"
#include "console/headless_platform.h"
#include "items/item.h"
#include "run/program.h"
#include "testkit/scripts.h"

namespace {

using dozovu::Key;

std::vector<Key> enterKeys(int n) {
  // A pair takes two picks.
  const bool pair = dozovu::listsFor(dozovu::itemByNumber(n).rule) == 2;
  return pair ? std::vector<Key>{dozovu::Key::character(13), dozovu::Key::character(13)}
              : std::vector<Key>{dozovu::Key::character(13)};
}

std::vector<std::vector<Key>> steps(bool right) {
  std::vector<std::vector<Key>> s;
  s.push_back({});                             // the title
  s.push_back({dozovu::Key::character(' ')});  // the menu
  s.push_back({dozovu::Key::character(13)});   // the instructions
  s.push_back({dozovu::Key::character(13)});   // item 1
  for (int n = 1; n <= 80; ++n) s.push_back(right ? dozovu::testkit::rightKeys(n) : enterKeys(n));
  s.push_back({dozovu::Key::character(' ')});  // the farewell
  s.push_back({dozovu::Key::character('x')});  // the end
  return s;
}

int eventOf(const Key& k) {
  return k.code();
}

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Seconds of virtual time after each step: longer than the pause after a group.
constexpr double kSettle = 3.0;
// The rating after the last item comes in stages, and the farewell stays a
// while before the program ends.
constexpr double kLongSettle = 30.0;

}  // namespace

int main(int argc, char** argv) {
  const std::string script = argc == 2 ? argv[1] : "";
  if (script != "right" && script != "enter" && script != "mono") {
    std::fprintf(stderr, "usage: dozovu_web_screens right|enter|mono\n");
    return 2;
  }
  auto all = steps(script != "enter");
  const bool mono = script == "mono";
  if (mono) {
    // Without colours there is no title: the run opens on the menu. The
    // first items are enough to show the two looks.
    all.erase(all.begin() + 1);
    all.resize(6);
  }
  std::printf("{\"script\":\"%s\",\"steps\":[\n", script.c_str());
  for (std::size_t i = 0; i < all.size(); ++i) {
    dozovu::HeadlessPlatform platform;
    platform.setMonochrome(mono);
    for (std::size_t j = 1; j <= i; ++j) {
      for (const Key& k : all[j]) platform.key(k);
      platform.after(!mono && j + 3 >= all.size() ? kLongSettle : kSettle);
    }
    platform.stop();
    dozovu::Program program(platform);
    int status = -1;
    try {
      status = program.run();
    } catch (const dozovu::ScriptEnd&) {
    }
    const dozovu::Screen& s = program.console().screen();
    std::string keys;
    for (const Key& k : all[i]) keys += (keys.empty() ? "" : ",") + std::to_string(eventOf(k));
    std::printf("%s{\"keys\":[%s],\"width\":%d,\"cursor\":\"", i ? "," : "", keys.c_str(), s.width);
    if (s.cursorVisible) std::printf("%d,%d", s.row, s.column);
    std::printf("\",\"ended\":%s,\"rows\":[", status < 0 ? "null" : std::to_string(status).c_str());
    for (int r = 1; r <= dozovu::Screen::kRows; ++r) {
      std::string text;
      for (int c = 1; c <= s.width; ++c) text += dozovu::utf8Of(dozovu::glyphOf(s.at(r, c).ch));
      std::printf("%s%s", r > 1 ? "," : "", jsonString(text).c_str());
    }
    std::printf("],\"attrs\":[");
    for (int r = 1; r <= dozovu::Screen::kRows; ++r) {
      std::printf("%s\"", r > 1 ? "," : "");
      for (int c = 1; c <= s.width; ++c) std::printf("%02x", s.at(r, c).attr);
      std::printf("\"");
    }
    std::printf("]}\n");
  }
  std::printf("]}\n");
  return 0;
}
