#include "console/clock_service.h"

#include <algorithm>
#include <cmath>

#include "console/error_stop.h"

namespace dozovu {
namespace {

// Tick arithmetic on nanoseconds overflows 64 bits within hours.
__extension__ typedef __int128 Wide;
constexpr Wide kNanosPerSecond = 1000000000;

bool validSeconds(double s) {
  return s >= 0.0 && s <= 86400.0;
}

}  // namespace

ClockService::ClockService(Platform& platform, InputGate& input, int speed)
    : platform_(platform), input_(input), speed_(std::max(1, speed)), origin_(platform.now()) {}

std::int64_t ClockService::ticksFor(double seconds) {
  // rint rounds as nearbyint does (it may also raise the inexact flag, which
  // nothing reads) and compiles inline, where nearbyint is a call into libm.
  return static_cast<std::int64_t>(std::rint(seconds * kTickDenominator / kTickNumerator));
}

std::int64_t ClockService::ticks() {
  return tickAt(platform_.now());
}

std::int64_t ClockService::tickAt(Nanos at) const {
  Wide elapsed = at - origin_;
  if (elapsed < 0) return 0;
  return static_cast<std::int64_t>(elapsed * speed_ * kTickDenominator /
                                   (kTickNumerator * kNanosPerSecond));
}

Nanos ClockService::timeOfTick(std::int64_t tick) const {
  // The first nanosecond at which ticks() reaches `tick` (rounded up).
  Wide num = static_cast<Wide>(tick) * kTickNumerator * kNanosPerSecond;
  Wide den = static_cast<Wide>(kTickDenominator) * speed_;
  Wide ns = (num + den - 1) / den;
  return origin_ + static_cast<Nanos>(ns);
}

Nanos ClockService::toneDuration() const {
  // 144 periods of a 1193180/2048 Hz clock.
  return static_cast<Nanos>(static_cast<Wide>(144) * 2048 * kNanosPerSecond /
                            (static_cast<Wide>(kTickDenominator) * speed_));
}

void ClockService::count() {
  if (!enabled_) return;
  std::int64_t now = ticks();
  if (now >= nextDue_) {
    pending_ = true;
    nextDue_ += interval_ * ((now - nextDue_) / interval_ + 1);
  }
}

void ClockService::armTick(double seconds, Handler handler, CallSite where) {
  if (!validSeconds(seconds)) throwRangeError(where);
  // An interval of 0 would never advance the counter; count it as one tick.
  interval_ = std::max<std::int64_t>(1, ticksFor(seconds));
  handler_ = std::move(handler);
  nextDue_ = ticks() + interval_;
  pending_ = false;
  enabled_ = true;
}

void ClockService::stopTick() {
  enabled_ = false;
  pending_ = false;
}

void ClockService::safePoint() {
  ringDueTones();
  count();
  if (!enabled_ || running_ || !pending_) return;
  pending_ = false;
  running_ = true;
  // The time-out leaves the handler by an exception: the event must not
  // stay marked running on the way out.
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  handler_();
}

std::optional<Nanos> ClockService::nextWake() {
  std::optional<Nanos> wake;
  if (enabled_ && !running_) {
    count();
    wake = pending_ ? platform_.now() : timeOfTick(nextDue_);
  }
  if (!toneStarts_.empty())
    wake = wake ? std::min(*wake, toneStarts_.front()) : toneStarts_.front();
  return wake;
}

void ClockService::blockUntilTick(std::int64_t target, bool stopOnPause,
                                  std::optional<Nanos>* pauseStart, Nanos breaksFrom) {
  while (ticks() < target) {
    Nanos deadline = timeOfTick(target);
    if (!toneStarts_.empty()) deadline = std::min(deadline, toneStarts_.front());
    if (breaksFrom > platform_.now()) deadline = std::min(deadline, breaksFrom);
    input_.wait(deadline);
    ringDueTones();
    // The platform's wait returns as soon as a break comes in, so it is
    // taken within a moment, not only once the step is over.
    if (platform_.now() >= breaksFrom) takeBreak();
    if (auto p = input_.takePauseStart()) {
      if (pauseStart && !*pauseStart) *pauseStart = p;
      if (stopOnPause) return;
    }
  }
}

void ClockService::waitSeconds(double seconds, CallSite where) {
  if (!validSeconds(seconds)) throwRangeError(where);
  std::int64_t remaining = ticksFor(seconds);
  while (remaining > 0) {
    takeBreak();
    safePoint();
    std::int64_t start = ticks();
    // Each step ends when the tick count changes. Steps between which no tick
    // can fall due need no safe point, so they are waited out in one block.
    std::int64_t steps = remaining;
    if (enabled_ && !running_) {
      count();
      steps = pending_ ? 1 : std::clamp<std::int64_t>(nextDue_ - start, 1, remaining);
    }
    input_.takePauseStart();  // a pause before this step is not ours
    std::optional<Nanos> paused;
    blockUntilTick(start + steps, true, &paused, origin_);
    std::int64_t done = ticks() - start;
    if (paused) {
      // The step under way when the pause came ends with it; the wait goes
      // on from there, lengthened by the pause.
      done = tickAt(*paused) - start + 1;
    }
    remaining -= std::clamp<std::int64_t>(done, 1, steps);
  }
}

void ClockService::startTone() {
  Nanos now = platform_.now();
  ringDueTones();
  while (static_cast<int>(toneStarts_.size()) >= kToneQueueSize) {
    input_.wait(toneStarts_.front());
    ringDueTones();
    now = platform_.now();
  }
  Nanos start = std::max(now, tonesEnd_);
  tonesEnd_ = start + toneDuration();
  if (start <= now) {
    platform_.bell();
  } else {
    toneStarts_.push_back(start);
  }
}

void ClockService::ringDueTones() {
  if (toneStarts_.empty()) return;
  Nanos now = platform_.now();
  while (!toneStarts_.empty() && toneStarts_.front() <= now) {
    toneStarts_.pop_front();
    platform_.bell();
  }
}

void ClockService::beep(long count, CallSite where) {
  if (count < 0) throwRangeError(where);
  for (long i = 0; i < count; ++i) {
    startTone();
    // Eight changes of the tick count: the wait starts on the tick now under
    // way. A break is taken once the tone just started has ended.
    Nanos toneEnd = tonesEnd_;
    blockUntilTick(ticks() + kBeepWaitTicks, false, nullptr, toneEnd);
    // A tone queued behind others can outlast its eight ticks; the end of
    // the program waits for it anyway.
    takeBreak();
  }
}

void ClockService::waitTonesDone() {
  while (platform_.now() < tonesEnd_) {
    input_.wait(toneStarts_.empty() ? tonesEnd_ : std::min(tonesEnd_, toneStarts_.front()));
    ringDueTones();
  }
}

}  // namespace dozovu
