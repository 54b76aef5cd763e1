#include "console/error_stop.h"

#include <array>
#include <span>
#include <string_view>

namespace dozovu {
namespace {

// Append only: the numbers are part of what an error stop tells the user. A
// file that moves is appended under its new path; its old entry is emptied,
// keeping the number unused.
constexpr std::array<std::string_view, 27> kFiles = {
    "src/console/text_console.cpp",    // 1
    "src/console/clock_service.cpp",   // 2
    "src/console/text_functions.cpp",  // 3
    "src/widgets/frames.cpp",          // 4
    "src/widgets/choice_list.cpp",     // 5
    "src/widgets/answer_field.cpp",    // 6
    "",                                // 7 (src/run/test_run.cpp until it moved)
    "src/run/countdown.cpp",           // 8
    "src/run/evaluation.cpp",          // 9
    "",                                // 10 (src/items/item_sequence.cpp until it moved)
    "src/items/item_tables.cpp",       // 11
    "src/items/item.cpp",              // 12
    "",                                // 13 (src/run/main.cpp until it moved)
    "",                                // 14 (src/console/terminal_platform.cpp until it moved)
    "src/run/driver.cpp",              // 15
    "src/console/terminal/tty.cpp",    // 16
    "src/console/terminal/input.cpp",  // 17
    "src/console/terminal/curses_view.cpp",        // 18
    "src/console/terminal/terminal_platform.cpp",  // 19
    "src/run/item_sequence.cpp",                   // 20
    "src/app/main.cpp",                            // 21
    // Split off src/console/terminal/curses_view.cpp, which keeps its entry.
    "src/console/terminal/curses_glyphs.cpp",  // 22
    "src/console/terminal/curses_colors.cpp",  // 23
    "src/console/terminal/terminfo_caps.cpp",  // 24
    // Split off src/console/terminal/tty.cpp, which keeps its entry.
    "src/console/terminal/tty_signals.cpp",  // 25
    // Split off src/console/terminal/terminal_platform.cpp and
    // src/app/main.cpp, which keep their entries.
    "src/console/terminal/screen_news.cpp",  // 26
    "src/app/help_text.cpp",                 // 27
};

}  // namespace

std::span<const std::string_view> numberedFiles() {
  return kFiles;
}

int callSiteNumber(const CallSite& where) {
  std::string_view file = where.file;
  int number = 0;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    if (!kFiles[i].empty() && file.ends_with(kFiles[i])) {
      number = static_cast<int>(i) + 1;
      break;
    }
  }
  return number * 10000 + where.line;
}

void throwRangeError(const CallSite& where) {
  throw RangeError{callSiteNumber(where)};
}

}  // namespace dozovu
