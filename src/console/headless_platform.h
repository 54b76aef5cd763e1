#pragma once
// HeadlessPlatform: the backend for tests: events from a script, the screen
// read back from the model, and a virtual clock that moves only when the
// program blocks. A run always gives the same screens for the same script.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"

namespace dozovu {

// Thrown when the program waits for input and the script has nothing more:
// the run stops there, and the test reads the screen.
struct ScriptEnd {};

class HeadlessPlatform : public Platform {
 public:
  static constexpr Nanos kSecond = 1000000000;

  // Script: events arrive at the script time at which they were added;
  // after() moves the script time on.
  HeadlessPlatform& keys(std::string_view bytes);  // one key per byte
  HeadlessPlatform& key(Key key);
  HeadlessPlatform& after(double seconds);
  HeadlessPlatform& afterNanos(Nanos nanos);
  // The program is held still for `seconds` by `cause`: the pause key and
  // the key that ends it (swallowed), a suspension to the shell, a screen
  // too small or hidden and then seen again, or the process stopped from
  // outside (a wait across that time comes back only after it, however
  // near its deadline). The clock goes on.
  HeadlessPlatform& pause(double seconds, PauseCause cause = PauseCause::kPauseKey);
  HeadlessPlatform& breakKey();
  // The run stops (ScriptEnd) when it would wait past the script time now.
  HeadlessPlatform& stop();
  void setMonochrome(bool mono) { monochrome_ = mono; }

  // Keys of the script not yet taken in by the program (see also
  // InputGate::queuedKeys for those taken in but not read).
  std::size_t keysLeft() const;
  const std::vector<Nanos>& bells() const { return bells_; }
  // How often the program blocked.
  int waits() const { return waits_; }

  void attach(const Screen* screen) override { screen_ = screen; }
  Nanos now() override { return now_; }
  bool eventsKnownWaiting() override { return !script_.empty() && script_.front().at <= now_; }
  void takeEvents(std::vector<InputEvent>& out) override;
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override;
  void present() override {}
  void suspendNow() override;
  void giveUp() override {}
  void bell() override { bells_.push_back(now_); }
  bool monochrome() const override { return monochrome_; }
  void showLast() override {}
  void reportAtEnd(std::string_view line) override { reported_ += line; }
  // What the program left for after its end.
  const std::string& reported() const { return reported_; }

  const Screen* screen() const { return screen_; }

 private:
  struct Scripted {
    Nanos at;
    InputEvent event;
    bool countsAsKey;  // a key of the script (not one that ends a pause)
    Nanos length;      // of a suspension
  };
  void add(InputEvent event, bool countsAsKey = false, Nanos length = 0);

  const Screen* screen_ = nullptr;
  Nanos now_ = 0;
  Nanos scriptTime_ = 0;
  std::deque<Scripted> script_;
  std::deque<Nanos> suspensions_;  // lengths of the suspensions taken in, not yet done
  struct Stop {
    Nanos at;
    Nanos length;
  };
  std::deque<Stop> stops_;  // the process stopped from outside, in script order
  std::vector<Nanos> bells_;
  bool monochrome_ = false;
  int waits_ = 0;
  std::string reported_;
  std::optional<Nanos> stopAt_;
};

}  // namespace dozovu
