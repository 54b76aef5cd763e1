#pragma once
// InputGate: the rules of input, in one place for every backend: the bounded
// key queue, the break and what follows it, the pause key and the key that ends
// a pause (swallowed), the holds while the screen cannot be seen, the
// suspension, and when a pause starts and ends for the clock and the record.
// The backend only tells what happened (Platform::takeEvents/awaitEvents); the
// gate decides what the program sees and calls back what only the backend can
// do: present, suspend now, give up.
#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "console/platform.h"

namespace dozovu {

// Told of the input's course, for a record of the run or a page that shows
// the pause; a listener only takes notes. The gate's part of the run's
// listener: front ends implement RunListener (run/run_listener.h), which
// Program registers here.
class InputListener {
 public:
  virtual ~InputListener() = default;
  // Each look for a key (before it is taken in) and each key handed out.
  virtual void keyPolled(Nanos /*at*/) {}
  virtual void keyTaken(Nanos /*at*/) {}
  // A break was handed to the program.
  virtual void breakTaken() {}
  virtual void pauseEnded(const PauseReport& /*pause*/) {}
  // The screen has just been shown, and the program is about to block.
  virtual void presented() {}
  // The program is held now for `cause`, or no longer held (none).
  virtual void heldBy(std::optional<PauseCause> /*cause*/) {}
  // The screen has been shown and the program is about to block: the
  // moment, if any, at which the listener wants idle() should nothing come
  // in before it. A wait that input or its own deadline ends first does not
  // call it.
  virtual std::optional<Nanos> idleFrom(Nanos /*now*/) { return std::nullopt; }
  virtual void idle() {}
};

class InputGate {
 public:
  // Keys kept for the program; what comes beyond is dropped and counted
  // (the break, the pause key, suspension and the screen's state are never
  // dropped).
  static constexpr std::size_t kMaxQueuedKeys = 4096;

  explicit InputGate(Platform& platform) : platform_(platform) {}
  InputGate(const InputGate&) = delete;
  InputGate& operator=(const InputGate&) = delete;

  void addListener(InputListener* listener) { listeners_.push_back(listener); }

  // Takes in what has arrived, holds while the program is held, then hands
  // out the next key if one is queued. Never waits otherwise.
  std::optional<Key> readKey();
  // Shows the screen, then blocks until new input has been taken in (a key,
  // a break, a pause or suspension over, the screen's state changed) or
  // `deadline` passes; without a deadline, until new input. Keys queued
  // before the call do not end it. It may return early; callers loop.
  void wait(std::optional<Nanos> deadline);
  // True once for each break since the last call. It takes in what has
  // arrived too when the backend knows of some, or when the gate last
  // looked kBreakLook ago or more: a break is taken at the next text output
  // within a moment, and a screen of writes does not cost a look each.
  static constexpr Nanos kBreakLook = 1'000'000;  // 1 ms
  bool takeBreak();
  // The now() value at which the earliest pause (or suspension, or hold)
  // since the last call began, if there was one.
  std::optional<Nanos> takePauseStart();

  std::size_t queuedKeys() const { return queue_.size(); }
  std::size_t droppedKeys() const { return dropped_; }

  // A wait with a deadline that comes back this much past it was not
  // running meanwhile (stopped from outside, SIGSTOP): a pause for the
  // record, as the countdown did not count that time either.
  static constexpr Nanos kStoppedGap = 2'000'000'000;  // 2 s

 private:
  static constexpr std::size_t kCauses = 5;

  void takeIn();
  void block(std::optional<Nanos> deadline);
  void process(const InputEvent& e);
  void holdWhileHeld();
  bool held() const;
  bool unusable() const;
  void beginHold(Nanos at);
  void endKeyPause();
  void endUnusable(PauseCause cause);
  void suspend();
  void report(PauseCause cause, Nanos start);
  void tellHeld();

  Platform& platform_;
  std::vector<InputListener*> listeners_;
  std::vector<InputEvent> events_;  // reused from look to look
  std::deque<Key> queue_;
  std::size_t dropped_ = 0;
  bool break_ = false;
  // A break came in: the program is on its way out, never held again.
  bool ending_ = false;
  bool newInput_ = false;
  std::optional<Nanos> lastLook_;
  std::optional<Nanos> pauseStart_;
  std::optional<Nanos> keyPauseSince_;
  // Per cause (kTooSmall, kHidden): since when the screen cannot be seen.
  std::array<std::optional<Nanos>, kCauses> unusableSince_{};
  std::optional<PauseCause> toldHeld_;
};

}  // namespace dozovu
