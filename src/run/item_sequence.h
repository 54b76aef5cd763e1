#pragma once
// ItemSequence: the body of the test: the eight groups with their intro
// screens, each item's header and stimulus, collecting and judging its answer,
// and the two-second pause after each group. Everything item-specific comes
// from the constant tables of item.h.
#include "items/item.h"
#include "run/run_listener.h"
#include "widgets/context.h"

namespace dozovu {

class ItemSequence {
 public:
  explicit ItemSequence(Context& ctx, RunListener* listener = nullptr)
      : ctx_(ctx), listener_(listener) {}

  // Returns after item 80 and the pause after it; on time-out it never
  // returns (the countdown ends the run).
  void run();

 private:
  void showIntro(const ItemGroup& group);
  void showTexts(const std::vector<ScreenText>& texts);
  void runItem(const ItemGroup& group, const Item& item);
  Answer collectAnswer(const ItemGroup& group, const Item& item);
  void judge(const Item& item, const Answer& answer);

  Context& ctx_;
  RunListener* listener_;
};

}  // namespace dozovu
