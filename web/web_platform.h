#pragma once
// The browser backend: the page (page.js) draws the screen model, turns
// keyboard, touch, size and visibility events into a queue of numbers, and
// wakes the program; waits yield to the browser's event loop (Asyncify).
// What the events mean for the program is the input gate's to decide.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "console/platform.h"

namespace dozovu {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  void attach(const Screen* screen) override { screen_ = screen; }
  Nanos now() override;
  bool eventsKnownWaiting() override;
  void takeEvents(std::vector<InputEvent>& out) override;
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override;
  void present() override;
  // A page cannot be suspended; hiding the tab holds the program instead.
  void suspendNow() override {}
  void giveUp() override {}
  void bell() override;
  bool monochrome() const override { return monochrome_; }
  void showLast() override { present(); }
  // The page keeps the last screen, which holds the line.
  void reportAtEnd(std::string_view) override {}

  // Tells the page that the program has ended with `status`.
  void finish(int status);
  // Asks `look` at each look at the page's events until it returns true:
  // what the page tells while the program runs besides its events (the
  // site's settings read); it may end the program.
  void lookEachTime(std::function<bool()> look) { look_ = std::move(look); }

 private:
  const Screen* screen_ = nullptr;
  bool monochrome_ = false;
  std::function<bool()> look_;
};

}  // namespace dozovu
