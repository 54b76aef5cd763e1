#pragma once
// The browser backend: the page (page.js) draws the screen model, turns
// keyboard, touch and visibility events into a queue of events, and wakes
// the program; waits yield to the browser's event loop (Asyncify).
#include <deque>
#include <optional>
#include <vector>

#include "console/platform.h"

namespace dozovu {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  void attach(const Screen* screen) override { screen_ = screen; }
  Nanos now() override;
  std::optional<Key> readKey() override;
  void wait(std::optional<Nanos> deadline) override;
  bool takeBreak() override;
  std::optional<Nanos> takePauseStart() override;
  std::vector<PauseReport> takePauseReports() override;
  void bell() override;
  bool monochrome() const override { return monochrome_; }
  void flush() override { present(); }
  // The page keeps the last screen, which holds the line.
  void reportAtEnd(std::string_view) override {}

  // Tells the page that the program has ended with `status`.
  void finish(int status);

 private:
  void present();
  // Moves the page's queued events into the program: keys join the queue,
  // the break, pause and visibility events act.
  void takeInAvailable();
  void process(int event);
  void holdWhilePaused();
  void beginPause(PauseCause cause);
  void endPause();

  const Screen* screen_ = nullptr;
  std::deque<Key> queue_;
  bool break_ = false;
  bool pausing_ = false;  // a pause key waits for the key that ends it
  bool hidden_ = false;
  bool newInput_ = false;
  bool monochrome_ = false;
  std::optional<Nanos> pauseStart_;  // for takePauseStart
  std::optional<PauseReport> open_;  // the pause under way (a hidden tab counts as a suspension)
  PauseLog pauses_;                  // ended, not yet taken
};

}  // namespace dozovu
