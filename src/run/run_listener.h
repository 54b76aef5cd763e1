#pragma once
// RunListener: the one seam through which anything follows a run (the
// record, the browser's accessible layer, the tests). Register it once with
// Program::listen; it hears the screens, items and answers, the widgets and
// the input's course. A listener only takes notes and never changes the run.
// Header only, so that the record can hear a run without linking it.
#include <optional>
#include <vector>

#include "console/input_gate.h"
#include "items/item.h"
#include "widgets/widget_observer.h"

namespace dozovu {

// The screens of a run, as a listener hears of them.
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

// Every event has a no-op default: a listener overrides what it wants. The
// input's events (InputListener) and the widgets' (WidgetObserver) are the
// parts the lower layers can see; the gate and the widgets call those.
class RunListener : public InputListener, public WidgetObserver {
 public:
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
  // The test's result has been drawn, with `score` right answers: the
  // score on the rating screen, or the time-out notice (it shows once the
  // program waits). The test is over from there.
  virtual void resultShown(int /*score*/) {}
  // The rating screen has been drawn (it shows once the program waits).
  virtual void ratingShown(int /*score*/) {}
  // The whole program (Program::run()) has ended with exit status `status`
  // and `score` right answers, the terminal not yet given back.
  virtual void programEnded(int /*status*/, int /*score*/) {}
  // An exception the program could not turn into an exit status is on its
  // way out of Program::run(), with `score` right answers so far.
  virtual void programFailed(int /*score*/) {}
};

// Several listeners heard as one, in the order added: what Program
// registers with the gate, the widgets and the screens of the run.
class RunListeners final : public RunListener {
 public:
  void add(RunListener* listener) {
    if (listener != nullptr) all_.push_back(listener);
  }

  // InputListener
  void keyPolled(Nanos at) override {
    for (RunListener* l : all_) l->keyPolled(at);
  }
  void keyTaken(Nanos at) override {
    for (RunListener* l : all_) l->keyTaken(at);
  }
  void breakTaken() override {
    for (RunListener* l : all_) l->breakTaken();
  }
  void pauseEnded(const PauseReport& pause) override {
    for (RunListener* l : all_) l->pauseEnded(pause);
  }
  void presented() override {
    for (RunListener* l : all_) l->presented();
  }
  void heldBy(std::optional<PauseCause> cause) override {
    for (RunListener* l : all_) l->heldBy(cause);
  }
  // The earliest moment any of them asks for; idle() then tells them all.
  std::optional<Nanos> idleFrom(Nanos now) override {
    std::optional<Nanos> first;
    for (RunListener* l : all_) {
      if (auto at = l->idleFrom(now); at && (!first || *at < *first)) first = at;
    }
    return first;
  }
  void idle() override {
    for (RunListener* l : all_) l->idle();
  }

  // WidgetObserver
  void listOpened(int left, int top, int width, const std::vector<std::string>& entries,
                  int selected) override {
    for (RunListener* l : all_) l->listOpened(left, top, width, entries, selected);
  }
  void selectionMoved(int selected) override {
    for (RunListener* l : all_) l->selectionMoved(selected);
  }
  void fieldOpened() override {
    for (RunListener* l : all_) l->fieldOpened();
  }
  void fieldChanged(const std::string& text) override {
    for (RunListener* l : all_) l->fieldChanged(text);
  }
  void widgetClosed() override {
    for (RunListener* l : all_) l->widgetClosed();
  }

  // RunListener
  void screenShown(Shown screen, const ItemGroup* group) override {
    for (RunListener* l : all_) l->screenShown(screen, group);
  }
  void countdownShown(int minutes, int seconds) override {
    for (RunListener* l : all_) l->countdownShown(minutes, seconds);
  }
  void testStarted() override {
    for (RunListener* l : all_) l->testStarted();
  }
  void itemShown(const Item& item) override {
    for (RunListener* l : all_) l->itemShown(item);
  }
  void itemJudged(const Item& item, const Answer& answer, bool right) override {
    for (RunListener* l : all_) l->itemJudged(item, answer, right);
  }
  void testStopped(bool timedOut) override {
    for (RunListener* l : all_) l->testStopped(timedOut);
  }
  void resultShown(int score) override {
    for (RunListener* l : all_) l->resultShown(score);
  }
  void ratingShown(int score) override {
    for (RunListener* l : all_) l->ratingShown(score);
  }
  void programEnded(int status, int score) override {
    for (RunListener* l : all_) l->programEnded(status, score);
  }
  void programFailed(int score) override {
    for (RunListener* l : all_) l->programFailed(score);
  }

 private:
  std::vector<RunListener*> all_;
};

}  // namespace dozovu
