#pragma once
// The backend for tests: keys from a script, the screen read back from the
// model, and a virtual clock that moves only when the program waits. A run
// always gives the same screens for the same script.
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

  // Script: events are available from the script time at which they were
  // added; after() moves the script time on.
  HeadlessPlatform& keys(std::string_view bytes);  // one key per byte
  HeadlessPlatform& key(const Key& key);
  HeadlessPlatform& after(double seconds);
  HeadlessPlatform& afterNanos(Nanos nanos);
  // The program held still for `seconds` (the pause key ended by a swallowed
  // key, a suspension, the too-small notice); the clock goes on.
  HeadlessPlatform& pause(double seconds, PauseCause cause = PauseCause::kPauseKey);
  HeadlessPlatform& breakKey();
  // The run stops (ScriptEnd) when it would wait past the script time now.
  HeadlessPlatform& stop();
  void setMonochrome(bool mono) { monochrome_ = mono; }

  // Keys of the script not yet read by the program.
  std::size_t keysLeft() const;
  const std::vector<Nanos>& bells() const { return bells_; }
  int waits() const { return waits_; }

  void attach(const Screen* screen) override { screen_ = screen; }
  Nanos now() override { return now_; }
  std::optional<Key> readKey() override;
  void wait(std::optional<Nanos> deadline) override;
  bool takeBreak() override;
  std::optional<Nanos> takePauseStart() override;
  std::vector<PauseReport> takePauseReports() override;
  void bell() override { bells_.push_back(now_); }
  bool monochrome() const override { return monochrome_; }
  void flush() override {}
  void reportAtEnd(std::string_view line) override { reported_ += line; }
  // What the program left for after its end.
  const std::string& reported() const { return reported_; }

  const Screen* screen() const { return screen_; }

 private:
  enum class Kind { kKey, kPause, kBreak };
  struct Event {
    Nanos at;
    Kind kind;
    Key key;
    Nanos length;
    PauseCause cause;
  };
  // Takes in the events that are due: keys join the queue, pauses and
  // breaks act. Returns whether anything was taken in.
  bool takeDueEvents();

  const Screen* screen_ = nullptr;
  Nanos now_ = 0;
  Nanos scriptTime_ = 0;
  std::deque<Event> script_;
  std::deque<Key> queue_;
  bool break_ = false;
  std::optional<Nanos> pauseStart_;
  PauseLog pauseLog_;
  std::vector<Nanos> bells_;
  bool monochrome_ = false;
  int waits_ = 0;
  std::string reported_;
  std::optional<Nanos> stopAt_;
};

}  // namespace dozovu
