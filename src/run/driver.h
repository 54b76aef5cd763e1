#pragma once
// The program from its entry to its end: title screen, start menu (or the
// quit path), instructions, the armed countdown, the item sequence and the
// evaluation. run() never returns: the program ends by ProgramEnd, and an
// argument out of range by RangeError, which Program turns into the error stop.
#include <string_view>

#include "widgets/context.h"

namespace dozovu {

class TestRun {
 public:
  explicit TestRun(Context& ctx) : ctx_(ctx) {}

  static constexpr std::string_view kTitleText = "  DO - ZOVU";

  [[noreturn]] void run();
  void showTitle(std::string_view titleText, std::string_view creditText);
  int runStartMenu();
  [[noreturn]] void quitFromMenu();
  void showInstructions();

 private:
  Context& ctx_;
};

}  // namespace dozovu
