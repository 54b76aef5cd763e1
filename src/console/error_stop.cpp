#include "console/error_stop.h"

#include <array>
#include <string_view>

namespace dozovu {
namespace {

// Append only: the numbers are part of what an error stop tells the user.
constexpr std::array<std::string_view, 18> kFiles = {
    "src/console/text_console.cpp",  // 1
    "src/console/clock_service.cpp", // 2
    "src/console/text_functions.cpp",// 3
    "src/widgets/frames.cpp",        // 4
    "src/widgets/choice_list.cpp",   // 5
    "src/widgets/answer_field.cpp",  // 6
    "src/run/test_run.cpp",          // 7
    "src/run/countdown.cpp",         // 8
    "src/run/evaluation.cpp",        // 9
    "src/items/item_sequence.cpp",   // 10
    "src/items/item_tables.cpp",     // 11
    "src/items/item.cpp",            // 12
    "src/run/main.cpp",              // 13
    "src/console/terminal_platform.cpp",  // 14
    "src/console/terminal/tty.cpp",  // 15
    "src/console/terminal/input.cpp",  // 16
    "src/console/terminal/curses_view.cpp",  // 17
    "src/console/terminal/terminal_platform.cpp",  // 18
};

}  // namespace

int callSiteNumber(const CallSite& where) {
  std::string_view file = where.file;
  int number = 0;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    if (file.ends_with(kFiles[i])) {
      number = static_cast<int>(i) + 1;
      break;
    }
  }
  return number * 10000 + where.line;
}

void throwRangeError(const CallSite& where) { throw RangeError{callSiteNumber(where)}; }

}  // namespace dozovu
