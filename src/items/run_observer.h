#pragma once
// What a run tells whoever keeps a record of it or mirrors it: the moments
// named, with the item and the answer whole. An observer only takes notes
// and never changes the run. The item sequence and the test's screens call
// it.
#include "items/item.h"

namespace dozovu {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The countdown has just been armed.
  virtual void testStarted() {}
  // An item's screen has been drawn, before its answer is asked for.
  virtual void itemShown(const Item& /*item*/) {}
  // An item's answer has been judged (before the score counts it).
  virtual void itemJudged(const Item& /*item*/, const Answer& /*answer*/, bool /*right*/) {}
  // The test is over: the countdown ran out, or the evaluation begins. Only
  // the first call counts.
  virtual void testStopped(bool /*timedOut*/) {}
  // The rating screen has been drawn (it shows once the program waits).
  virtual void ratingShown(int /*score*/) {}
};

}  // namespace dozovu
