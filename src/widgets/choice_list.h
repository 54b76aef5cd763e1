#pragma once
// ChoiceList: a column of equally wide entries in a reverse-colour double-line
// box, one highlighted; Up/Down (wrapping), Home and End move the highlight,
// Enter picks. The pick is left in TestState.selection, which also names the
// entry highlighted first (0 counts as 1, a value above the count as the last).
#include <string>
#include <vector>

#include "widgets/context.h"

namespace dozovu {

class ChoiceList {
 public:
  explicit ChoiceList(Context& ctx) : ctx_(ctx) {}

  // Entry i at row top + i - 1 from column left. Returns at once, drawing
  // nothing, when the frame would leave rows 1..23 or columns 1..78.
  void choose(int left, int top, int width, const std::vector<std::string>& entries);

  // The key codes that act (listCode of key.h).
  static constexpr int kEnter = listCode(Key::kEnter);
  static constexpr int kUp = listCode(Key::kUp);
  static constexpr int kDown = listCode(Key::kDown);
  static constexpr int kHome = listCode(Key::kHome);
  static constexpr int kEnd = listCode(Key::kEnd);

 private:
  void drawEntry(int left, int top, const std::vector<std::string>& entries, int i);
  Context& ctx_;
};

}  // namespace dozovu
