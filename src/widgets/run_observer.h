#pragma once
// What a run tells whoever keeps a record of it. The program calls these at
// the moments named; an observer only takes notes and never changes the run.
#include <optional>
#include <string>
#include <vector>

namespace dozovu {

// An answer as the person gave it, before judging.
struct GivenAnswer {
  // Choice items: the entry numbers picked, in order (two for a two-pick
  // item), and those entries' texts as listed (CP437).
  std::vector<int> picks;
  std::vector<std::string> pickTexts;
  // Typed items: the text exactly as typed (CP437).
  std::optional<std::string> typed;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The countdown has just been armed.
  virtual void testStarted() = 0;
  // An item's answer has been judged (before the score counts it).
  virtual void itemJudged(int item, int group, const GivenAnswer& answer, bool correct) = 0;
  // The test is over: the countdown ran out, or the evaluation begins. Only
  // the first call counts.
  virtual void testStopped(bool timedOut) = 0;
};

}  // namespace dozovu
