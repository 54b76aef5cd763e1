#pragma once
// PageObserver: what the page hears of the program besides the grid: the screen
// in use, the lists and fields with their changes, the countdown, the holds and
// whether a test is running, one JSON object per event handed to
// `dozovuPage.observe`. The page's accessible layer, its pause line and its
// question before leaving are built from these, never from the grid's text.
#include <optional>
#include <string>
#include <vector>

#include "run/run_listener.h"

namespace dozovu {

class PageObserver final : public RunListener {
 public:
  // Where the events go; the page's by default.
  using Sink = void (*)(const std::string& json);
  explicit PageObserver(Sink sink = nullptr);

  // The run
  void screenShown(Shown screen, const ItemGroup* group) override;
  void countdownShown(int minutes, int seconds) override;
  void itemShown(const Item& item) override;
  void ratingShown(int score) override;

  // The widgets
  void listOpened(int left, int top, int width, const std::vector<std::string>& entries,
                  int selected) override;
  void selectionMoved(int selected) override;
  void fieldOpened() override;
  void fieldChanged(const std::string& text) override;
  void widgetClosed() override;

  // The input
  void heldBy(std::optional<PauseCause> cause) override;
  void presented() override;

 private:
  Sink sink_;
  bool running_ = false;
  bool rated_ = false;
};

}  // namespace dozovu
