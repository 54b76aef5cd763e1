#pragma once
// What the core needs of the machine below it. Two implementations: the
// terminal backend (ncursesw) and the headless backend for tests.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/screen.h"

namespace dozovu {

// Nanoseconds of one monotonic source.
using Nanos = std::int64_t;

// What held the program still: the pause key, a suspension to the shell, or
// the notice shown while the terminal is too small.
enum class PauseCause { kPauseKey, kSuspend, kTooSmall };

// One pause as the backend saw it, with its start and end as now() values.
struct PauseReport {
  PauseCause cause;
  Nanos start;
  Nanos end;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The screen model to show; the backend keeps the pointer.
  virtual void attach(const Screen* screen) = 0;

  virtual Nanos now() = 0;

  // The next decoded key, if one is there; never waits. The break key and
  // the pause key yield no key: the break is noted for takeBreak(), a pause
  // holds the program inside the backend until the next key, which is
  // swallowed.
  virtual std::optional<Key> readKey() = 0;

  // Shows the attached screen as it now stands, then blocks until new input
  // has been taken in (a key queued, a break, a pause or suspension over, a
  // resize handled) or `deadline` (a now() value) passes; without a deadline,
  // until new input. Keys already queued before the call do not end it (a
  // wait for time must not spin while keys are typed ahead). It may return
  // early; callers loop.
  virtual void wait(std::optional<Nanos> deadline) = 0;

  // True once for each break request (break key, SIGINT) since the last call.
  virtual bool takeBreak() = 0;

  // The now() value at which the earliest pause (or suspension) since the last
  // call began, if there was one.
  virtual std::optional<Nanos> takePauseStart() = 0;

  // Every pause that has ended since the last call, in the order they
  // ended; a pause still going on is not in it yet. Pauses of different
  // causes may overlap. This serves the run's record; takePauseStart() is
  // unaffected by it. A backend keeps at most kPauseReportsKept reports that
  // nobody takes (the oldest are dropped), so a run without a record pays
  // nothing; a recording run takes them after every readKey() and wait().
  static constexpr std::size_t kPauseReportsKept = 64;
  virtual std::vector<PauseReport> takePauseReports() = 0;

  // Sounds one tone (the terminal bell).
  virtual void bell() = 0;

  // True where the colour title screen should be skipped (no colours).
  virtual bool monochrome() const = 0;

  // Shows the screen a last time before the program ends.
  virtual void flush() = 0;

  // A line the person must still be able to read once the program is gone
  // (the error stop's), written out after the terminal is given back.
  virtual void reportAtEnd(std::string_view line) = 0;
};

// The pauses a backend has seen end and nobody has taken yet, the newest
// Platform::kPauseReportsKept of them.
class PauseLog {
 public:
  void add(const PauseReport& report) {
    if (reports_.size() == Platform::kPauseReportsKept) reports_.pop_front();
    reports_.push_back(report);
  }
  std::vector<PauseReport> take() {
    std::vector<PauseReport> out(reports_.begin(), reports_.end());
    reports_.clear();
    return out;
  }

 private:
  std::deque<PauseReport> reports_;
};

}  // namespace dozovu
