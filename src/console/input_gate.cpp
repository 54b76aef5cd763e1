#include "console/input_gate.h"

#include <algorithm>

#include "console/program_end.h"

namespace dozovu {

std::optional<Key> InputGate::readKey() {
  for (InputListener* l : listeners_) l->keyPolled(platform_.now());
  takeIn();
  holdWhileHeld();
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  for (InputListener* l : listeners_) l->keyTaken(platform_.now());
  return k;
}

void InputGate::wait(std::optional<Nanos> deadline) {
  platform_.present();
  for (InputListener* l : listeners_) l->presented();
  // Cleared before takeIn, so that input found by this look already ends the wait.
  newInput_ = false;
  takeIn();
  holdWhileHeld();
  // When a listener asked to be told that nothing came in for a moment.
  bool idleWanted = false;
  Nanos idleAt = 0;
  for (InputListener* l : listeners_) {
    if (auto at = l->idleFrom(platform_.now())) {
      idleAt = idleWanted ? std::min(idleAt, *at) : *at;
      idleWanted = true;
    }
  }
  // With a deadline of 10 and idleAt 4, the first block runs to 4, idle() is called once, and the
  // next block runs to 10. A hold is not cut short by the deadline, which is checked again after
  // it.
  while (!newInput_) {
    Nanos now = platform_.now();
    if (deadline && now >= *deadline) return;
    if (idleWanted && now >= idleAt) {
      idleWanted = false;
      for (InputListener* l : listeners_) l->idle();
      continue;
    }
    std::optional<Nanos> until = deadline;
    if (idleWanted) until = deadline ? std::min(*deadline, idleAt) : idleAt;
    block(until);
    holdWhileHeld();
  }
}

bool InputGate::takeBreak() {
  if (!lastLook_ || platform_.now() - *lastLook_ >= kBreakLook || platform_.eventsKnownWaiting()) {
    takeIn();
  }
  bool b = break_;
  break_ = false;
  if (b) {
    for (InputListener* l : listeners_) l->breakTaken();
  }
  return b;
}

std::optional<Nanos> InputGate::takePauseStart() {
  auto p = pauseStart_;
  pauseStart_.reset();
  return p;
}

// process() must not get back to takeIn or block: both clear events_, which the loop here is
// walking.
void InputGate::takeIn() {
  lastLook_ = platform_.now();
  events_.clear();
  platform_.takeEvents(events_);
  for (const InputEvent& e : events_) process(e);
}

void InputGate::block(std::optional<Nanos> deadline) {
  Nanos before = platform_.now();
  events_.clear();
  platform_.awaitEvents(deadline, events_);
  lastLook_ = platform_.now();
  // Woken far past the deadline: the process did not run from there on.
  if (deadline) {
    Nanos from = std::max(before, *deadline);
    if (*lastLook_ - from > kStoppedGap) report(PauseCause::kStopped, from);
  }
  for (const InputEvent& e : events_) process(e);
}

bool InputGate::unusable() const {
  return std::any_of(unusableSince_.begin(), unusableSince_.end(),
                     [](const auto& since) { return since.has_value(); });
}

bool InputGate::held() const {
  return keyPauseSince_.has_value() || (!ending_ && unusable());
}

void InputGate::holdWhileHeld() {
  // Nothing of the program runs until the pause is over, or until the
  // screen can be seen again; the clock goes on.
  while (held()) block(std::nullopt);
}

void InputGate::process(const InputEvent& e) {
  Nanos now = platform_.now();
  switch (e.type) {
    case InputEvent::Type::kKey:
      // Asked first, so a key ends the pause even while the screen cannot be seen, and is not
      // counted as dropped.
      if (keyPauseSince_) {
        endKeyPause();  // the key that ends a pause is swallowed
      } else if ((!ending_ && unusable()) || queue_.size() >= kMaxQueuedKeys) {
        ++dropped_;  // typed unseen (not an answer), or beyond the queue
      } else {
        queue_.push_back(e.key);
      }
      newInput_ = true;
      return;
    case InputEvent::Type::kBreak:
      break_ = true;
      // Open pauses are reported before ending_ is set. unusableSince_ stays filled; endUnusable
      // later sees ending_ and does not report the same stretch twice.
      endKeyPause();
      if (!ending_) {
        // Held no more: what could not be seen ends as a pause here.
        for (std::size_t c = 0; c < kCauses; ++c) {
          if (unusableSince_[c]) report(static_cast<PauseCause>(c), *unusableSince_[c]);
        }
      }
      ending_ = true;
      tellHeld();
      newInput_ = true;
      return;
    case InputEvent::Type::kPauseKey:
      // A second pause key does not end the pause; an ordinary key or a break does.
      if (ending_ || keyPauseSince_) return;
      beginHold(now);
      keyPauseSince_ = now;
      tellHeld();
      // The program stands still from here: the screen goes out as it is.
      platform_.present();
      return;
    case InputEvent::Type::kSuspend:
      suspend();
      newInput_ = true;
      return;
    case InputEvent::Type::kUnusable: {
      auto& since = unusableSince_[static_cast<std::size_t>(e.cause)];
      if (!since) {
        since = now;
        if (!ending_) beginHold(now);
        tellHeld();
      }
      platform_.present();
      newInput_ = true;
      return;
    }
    case InputEvent::Type::kUsable:
      endUnusable(e.cause);
      platform_.present();
      newInput_ = true;
      return;
    case InputEvent::Type::kLost:
      platform_.giveUp();
      throw ProgramEnd{kExitNoTerminal};
  }
}

void InputGate::beginHold(Nanos at) {
  // The earliest start wins: a pause at 3 s and a hidden screen at 5 s leave 3 s here until
  // takePauseStart clears it.
  if (!pauseStart_) pauseStart_ = at;
}

void InputGate::endKeyPause() {
  if (!keyPauseSince_) return;
  Nanos since = *keyPauseSince_;
  // Cleared before tellHeld, which reads it to find what still holds the program.
  keyPauseSince_.reset();
  report(PauseCause::kPauseKey, since);
  tellHeld();
}

void InputGate::endUnusable(PauseCause cause) {
  auto& since = unusableSince_[static_cast<std::size_t>(cause)];
  if (!since) return;
  Nanos start = *since;
  since.reset();
  // After a break the pause was ended where the break came.
  if (!ending_) report(cause, start);
  tellHeld();
}

void InputGate::suspend() {
  // Taken before suspendNow, during which the clock may go on; report reads the end afterwards.
  Nanos since = platform_.now();
  beginHold(since);
  platform_.suspendNow();
  report(PauseCause::kSuspend, since);
}

void InputGate::report(PauseCause cause, Nanos start) {
  PauseReport r{cause, start, platform_.now()};
  for (InputListener* l : listeners_) l->pauseEnded(r);
}

// The key pause outranks an unseen screen, and among the causes of that the lowest number wins. If
// a key pause ends with only kHidden still set, listeners are told kHidden, not none.
void InputGate::tellHeld() {
  std::optional<PauseCause> now;
  if (keyPauseSince_) {
    now = PauseCause::kPauseKey;
  } else if (!ending_) {
    for (std::size_t c = 0; c < kCauses && !now; ++c) {
      if (unusableSince_[c]) now = static_cast<PauseCause>(c);
    }
  }
  if (now == toldHeld_) return;
  toldHeld_ = now;
  for (InputListener* l : listeners_) l->heldBy(now);
}

}  // namespace dozovu
