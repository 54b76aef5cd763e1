#pragma once
// What a run tells whoever keeps a record of it or mirrors it: the moments
// named, with the item and the answer whole. An observer only takes notes
// and never changes the run. The item sequence and the test's screens call
// it.
#include <vector>

#include "items/item.h"

namespace dozovu {

// The screens of a run, as an observer hears of them.
enum class Shown {
  kTitle,
  kMenu,
  kInstructions,
  kIntro,  // a group's intro (with its group)
  kTimeOut,
  kRating,
  kFarewell,
  kGoodbye,  // the quit path's
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // A screen has been drawn (an item's comes as itemShown); `group` with
  // an intro.
  virtual void screenShown(Shown /*screen*/, const ItemGroup* /*group*/) {}
  // The countdown line shows `minutes` and `seconds`.
  virtual void countdownShown(int /*minutes*/, int /*seconds*/) {}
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

// Several observers heard as one, in the order added.
class RunObservers final : public RunObserver {
 public:
  void add(RunObserver* observer) {
    if (observer != nullptr) all_.push_back(observer);
  }
  bool empty() const { return all_.empty(); }

  void screenShown(Shown screen, const ItemGroup* group) override {
    for (RunObserver* o : all_) o->screenShown(screen, group);
  }
  void countdownShown(int minutes, int seconds) override {
    for (RunObserver* o : all_) o->countdownShown(minutes, seconds);
  }
  void testStarted() override {
    for (RunObserver* o : all_) o->testStarted();
  }
  void itemShown(const Item& item) override {
    for (RunObserver* o : all_) o->itemShown(item);
  }
  void itemJudged(const Item& item, const Answer& answer, bool right) override {
    for (RunObserver* o : all_) o->itemJudged(item, answer, right);
  }
  void testStopped(bool timedOut) override {
    for (RunObserver* o : all_) o->testStopped(timedOut);
  }
  void ratingShown(int score) override {
    for (RunObserver* o : all_) o->ratingShown(score);
  }

 private:
  std::vector<RunObserver*> all_;
};

}  // namespace dozovu
