#pragma once
// The body of the test: the eight groups with their intro screens, each
// item's header and stimulus, collecting and judging its answer, and the
// two-second pause after each group.
#include "items/item.h"
#include "widgets/context.h"

namespace dozovu {

class ItemSequence {
 public:
  explicit ItemSequence(Context& ctx) : ctx_(ctx) {}

  // Returns after item 80 and the pause after it; on time-out it never
  // returns (the countdown ends the run).
  void run();

 private:
  void showIntro(ItemGroup& group);
  void runItem(const ItemGroup& group, const Item& item);
  bool collectAndJudge(const ItemGroup& group, const Item& item);
  bool told(const ItemGroup& group, const Item& item, const GivenAnswer& answer, bool correct);
  static GivenAnswer picked(const std::vector<std::string>& entries, std::vector<int> picks);

  Context& ctx_;
};

}  // namespace dozovu
