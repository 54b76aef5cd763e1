#pragma once
// What a run tells whoever keeps a record of it. The program calls these at
// the moments named; an observer only takes notes and never changes the run.
#include <string>
#include <vector>

namespace dozovu {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The countdown has just been armed.
  virtual void testStarted() = 0;
  // An item's answer has been judged (before the score counts it): the
  // entry numbers picked in its lists, in order, or for a typed item the
  // text exactly as typed (CP437).
  virtual void itemJudged(int item, const std::vector<int>& picks, const std::string& typed,
                          bool correct) = 0;
  // The test is over: the countdown ran out, or the evaluation begins. Only
  // the first call counts.
  virtual void testStopped(bool timedOut) = 0;
};

}  // namespace dozovu
