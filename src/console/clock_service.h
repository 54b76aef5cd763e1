#pragma once
// ClockService: the program's sense of time, counted in PC clock ticks of
// 65536/1193180 s read from the platform's monotonic clock: the periodic tick
// event whose handler runs only at safe points, waits, beeps and the tone
// queue.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "console/error_stop.h"
#include "console/input_gate.h"
#include "console/platform.h"

namespace dozovu {

class ClockService {
 public:
  using Handler = std::function<void()>;

  static constexpr std::int64_t kTickNumerator = 65536;      // seconds per tick =
  static constexpr std::int64_t kTickDenominator = 1193180;  //   65536 / 1193180
  static constexpr int kBeepWaitTicks = 8;
  static constexpr int kToneQueueSize = 32;

  // Waits block in `input`, which holds the program while it is paused.
  // `speed` makes the whole clock (ticks, waits, tones) run that many times
  // as fast as the PC's: 1 for the test, 60 for a rehearsal.
  ClockService(Platform& platform, InputGate& input, int speed = 1);

  // Clock ticks for `seconds`, rounded to nearest, a half to even: 1 s -> 18.
  static std::int64_t ticksFor(double seconds);
  // Clock ticks since the service started.
  std::int64_t ticks();
  // The clock tick under way at platform time `at`.
  std::int64_t tickAt(Nanos at) const;
  // Platform time at which clock tick `tick` begins.
  Nanos timeOfTick(std::int64_t tick) const;

  // Arms the tick event: due every ticksFor(seconds) clock ticks from now.
  void armTick(double seconds, Handler handler, CallSite where = CallSite::here());
  // Disables the event and drops a pending tick; allowed inside the handler.
  void stopTick();
  // Delivers a pending tick unless the handler is running.
  void safePoint();
  // Waits ticksFor(seconds) clock ticks with a safe point before each.
  void waitSeconds(double seconds, CallSite where = CallSite::here());
  // `count` tones, each followed by 8 changes of the tick count; no safe point.
  void beep(long count, CallSite where = CallSite::here());
  // Queues one tone (byte 7), waiting for room when 32 are queued.
  void startTone();
  // Returns when the last queued tone has ended.
  void waitTonesDone();

  // Called where a break request is taken inside the clock: at every clock
  // tick of waitSeconds and when a tone of beep ends. The console's check
  // ends the program there; without one nothing happens.
  void setBreakCheck(std::function<void()> check) { breakCheck_ = std::move(check); }

  // The next moment at which something the clock owns can change (the tick
  // falling due, a queued tone starting); none when nothing is scheduled.
  std::optional<Nanos> nextWake();

  bool tickEnabled() const { return enabled_; }
  bool tickPending() {
    count();
    return pending_;
  }
  bool handlerRunning() const { return running_; }
  std::int64_t tickInterval() const { return interval_; }

 private:
  void count();
  // Blocks until clock tick `target`; from `breaksFrom` on, every wake-up
  // takes a break request.
  void blockUntilTick(std::int64_t target, bool stopOnPause, std::optional<Nanos>* pauseStart,
                      Nanos breaksFrom);
  void takeBreak() {
    if (breakCheck_) breakCheck_();
  }
  void ringDueTones();
  Nanos toneDuration() const;

  Platform& platform_;
  InputGate& input_;
  std::int64_t speed_;
  Nanos origin_;
  std::function<void()> breakCheck_;

  Handler handler_;
  std::int64_t interval_ = 0;
  std::int64_t nextDue_ = 0;
  bool enabled_ = false;
  bool running_ = false;
  bool pending_ = false;

  // Start times of queued tones not yet sounded, and when the last one ends.
  std::deque<Nanos> toneStarts_;
  Nanos tonesEnd_ = 0;
};

}  // namespace dozovu
