#include "console/headless_platform.h"

#include <cmath>

namespace dozovu {

HeadlessPlatform& HeadlessPlatform::keys(std::string_view bytes) {
  for (char ch : bytes) key(Key::character(static_cast<std::uint8_t>(ch)));
  return *this;
}

HeadlessPlatform& HeadlessPlatform::key(const Key& key) {
  script_.push_back(Event{scriptTime_, Kind::kKey, key, 0, PauseCause::kPauseKey});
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
  script_.push_back(Event{scriptTime_, Kind::kPause, {}, length, cause});
  scriptTime_ += length;
  return *this;
}

HeadlessPlatform& HeadlessPlatform::breakKey() {
  script_.push_back(Event{scriptTime_, Kind::kBreak, {}, 0, PauseCause::kPauseKey});
  return *this;
}

HeadlessPlatform& HeadlessPlatform::stop() {
  stopAt_ = scriptTime_;
  return *this;
}

std::size_t HeadlessPlatform::keysLeft() const {
  std::size_t n = queue_.size();
  for (const auto& e : script_) n += e.kind == Kind::kKey ? 1 : 0;
  return n;
}

bool HeadlessPlatform::takeDueEvents() {
  bool took = false;
  while (!script_.empty() && script_.front().at <= now_) {
    Event e = script_.front();
    script_.pop_front();
    took = true;
    switch (e.kind) {
      case Kind::kKey:
        queue_.push_back(e.key);
        break;
      case Kind::kBreak:
        break_ = true;
        break;
      case Kind::kPause:
        // The whole program stands still while the clock goes on.
        if (!pauseStart_) pauseStart_ = now_;
        pauseLog_.add(PauseReport{e.cause, now_, now_ + e.length});
        now_ += e.length;
        break;
    }
  }
  return took;
}

std::optional<Key> HeadlessPlatform::readKey() {
  takeDueEvents();
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  return k;
}

void HeadlessPlatform::wait(std::optional<Nanos> deadline) {
  ++waits_;
  if (takeDueEvents()) return;
  std::optional<Nanos> next;
  if (!script_.empty()) next = script_.front().at;
  if (!next && !deadline) throw ScriptEnd{};
  Nanos target = next && deadline ? std::min(*next, *deadline) : next ? *next : *deadline;
  if (stopAt_ && target > *stopAt_) throw ScriptEnd{};
  if (target > now_) now_ = target;
  takeDueEvents();
}

bool HeadlessPlatform::takeBreak() {
  // A break due by now counts, as on a terminal, whose signal arrives on its own.
  takeDueEvents();
  bool b = break_;
  break_ = false;
  return b;
}

std::optional<Nanos> HeadlessPlatform::takePauseStart() {
  auto p = pauseStart_;
  pauseStart_.reset();
  return p;
}

std::vector<PauseReport> HeadlessPlatform::takePauseReports() {
  return pauseLog_.take();
}

}  // namespace dozovu
