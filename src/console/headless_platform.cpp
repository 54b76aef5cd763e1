/*
 * Plays a scripted run on a simulated clock, with no real waiting. The script calls append events
 * stamped with scriptTime_ and move that time on, so the queue is in time order as long as no
 * delay is negative. The run moves now_ instead: awaitEvents to the next event or deadline,
 * suspendNow over a suspension. takeEvents looks only at the front of the queue and hands out what
 * is due by now_.
 */
#include "console/headless_platform.h"

#include <algorithm>
#include <cmath>

namespace dozovu {

void HeadlessPlatform::add(InputEvent event, bool countsAsKey, Nanos length) {
  script_.push_back(Scripted{scriptTime_, event, countsAsKey, length});
}

HeadlessPlatform& HeadlessPlatform::keys(std::string_view bytes) {
  // Through uint8_t, a byte above 127 keeps its value even where char is signed.
  for (char ch : bytes) key(Key::character(static_cast<std::uint8_t>(ch)));
  return *this;
}

HeadlessPlatform& HeadlessPlatform::key(Key key) {
  add(InputEvent::of(key), true);
  return *this;
}

HeadlessPlatform& HeadlessPlatform::after(double seconds) {
  return afterNanos(static_cast<Nanos>(std::llround(seconds * kSecond)));
}

HeadlessPlatform& HeadlessPlatform::afterNanos(Nanos nanos) {
  scriptTime_ += nanos;
  return *this;
}

HeadlessPlatform& HeadlessPlatform::pause(double seconds, PauseCause cause) {
  Nanos length = static_cast<Nanos>(std::llround(seconds * kSecond));
  switch (cause) {
    case PauseCause::kPauseKey:
      add(InputEvent::of(InputEvent::Type::kPauseKey));
      scriptTime_ += length;
      add(InputEvent::of(Key::kSpace));  // swallowed
      return *this;
    case PauseCause::kSuspend:
      // The length travels with the event: takeEvents queues it and suspendNow adds it to now_, so
      // the clock catches up with the script time moved on below.
      add(InputEvent::of(InputEvent::Type::kSuspend), false, length);
      scriptTime_ += length;
      return *this;
    case PauseCause::kTooSmall:
    case PauseCause::kHidden:
      add(InputEvent::of(InputEvent::Type::kUnusable, cause));
      scriptTime_ += length;
      add(InputEvent::of(InputEvent::Type::kUsable, cause));
      return *this;
    case PauseCause::kStopped:
      stops_.push_back(Stop{scriptTime_, length});
      scriptTime_ += length;
      return *this;
  }
  return *this;
}

HeadlessPlatform& HeadlessPlatform::breakKey() {
  add(InputEvent::of(InputEvent::Type::kBreak));
  return *this;
}

HeadlessPlatform& HeadlessPlatform::stop() {
  stopAt_ = scriptTime_;
  return *this;
}

std::size_t HeadlessPlatform::keysLeft() const {
  return static_cast<std::size_t>(std::count_if(script_.begin(), script_.end(),
                                                [](const Scripted& s) { return s.countsAsKey; }));
}

void HeadlessPlatform::takeEvents(std::vector<InputEvent>& out) {
  while (!script_.empty() && script_.front().at <= now_) {
    const Scripted& s = script_.front();
    if (s.event.type == InputEvent::Type::kSuspend) suspensions_.push_back(s.length);
    out.push_back(s.event);
    script_.pop_front();
  }
}

void HeadlessPlatform::awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) {
  ++waits_;
  std::size_t before = out.size();
  takeEvents(out);
  if (out.size() > before) return;
  std::optional<Nanos> next;
  if (!script_.empty()) next = script_.front().at;
  // With neither an event nor a deadline the wait could never end.
  if (!next && !deadline) throw ScriptEnd{};
  Nanos target = next && deadline ? std::min(*next, *deadline) : next ? *next : *deadline;
  // Stopped while it waits: nothing runs until the process is continued.
  while (!stops_.empty() && stops_.front().at <= target) {
    // With a deadline at 2 s, a stop at 1 s lasting 3 s moves the wake-up to 4 s, which may reach
    // the next stop too; hence the loop.
    target = std::max(target, stops_.front().at + stops_.front().length);
    stops_.pop_front();
  }
  // A wait ending exactly at stopAt_ still completes; a longer one throws with now_ unmoved.
  if (stopAt_ && target > *stopAt_) throw ScriptEnd{};
  if (target > now_) now_ = target;
  takeEvents(out);
}

void HeadlessPlatform::suspendNow() {
  // The shell had the terminal meanwhile; the clock went on.
  if (suspensions_.empty()) return;
  now_ += suspensions_.front();
  suspensions_.pop_front();
}

}  // namespace dozovu
