#include "console/terminal/input.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace dozovu {

std::optional<Key> TerminalInput::readKey() {
  takeInAvailable();
  holdWhilePaused();
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  return k;
}

void TerminalInput::wait(std::optional<Nanos> deadline) {
  newInput_ = false;
  takeInAvailable();
  holdWhilePaused();
  while (!newInput_) {
    if (deadline && host_->now() >= *deadline) return;
    blockOnce(deadline);
    holdWhilePaused();
  }
}

bool TerminalInput::takeBreak() {
  bool b = break_;
  break_ = false;
  return b;
}

std::optional<Nanos> TerminalInput::takePauseStart() {
  auto p = pauseStart_;
  pauseStart_.reset();
  return p;
}

void TerminalInput::takeInAvailable() {
  handleSignals();
  readTty();
  expireIfDue();
}

void TerminalInput::readTty() {
  std::size_t taken = 0;
  while (taken < kReadPerLook) {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      host_->lost();
    }
    if (r == 0) return;
    if ((p.revents & POLLNVAL) != 0) host_->lost();
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) == 0) return;
    char buf[4096];
    ssize_t n = read(fd_, buf, std::min(sizeof buf, kReadPerLook - taken));
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
      events_.clear();
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), host_->now(), events_);
      process(events_);
      if (static_cast<std::size_t>(n) < sizeof buf) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    host_->lost();  // end of input, or the terminal hung up (EIO)
  }
}

void TerminalInput::expireIfDue() {
  auto due = decoder_.deadline();
  if (!due || host_->now() < *due) return;
  events_.clear();
  decoder_.expire(events_);
  process(events_);
}

void TerminalInput::handleSignals() {
  SignalNews news = host_->takeSignals();
  if (news.interrupted) {
    break_ = true;
    ending_ = true;
    endKeyPause();
    newInput_ = true;
  }
  if (news.stopRequested) suspend();
  if (news.continued) {
    host_->continued();
    newInput_ = true;
  }
  if (news.resized) {
    host_->resized();
    newInput_ = true;
  }
}

void TerminalInput::process(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& e : events) {
    switch (e.type) {
      case KeyEvent::Type::kKey:
        if (pausing_) {
          endKeyPause();  // the key that ends a pause is swallowed
        } else if (!ending_ && host_->screenHidden()) {
          ++dropped_;  // typed unseen: not an answer
          break;
        } else if (queue_.size() < kMaxQueuedKeys) {
          queue_.push_back(e.key);
        } else {
          ++dropped_;
        }
        newInput_ = true;
        break;
      case KeyEvent::Type::kBreak:
        break_ = true;
        ending_ = true;
        endKeyPause();
        newInput_ = true;
        break;
      case KeyEvent::Type::kPause:
        if (!pauseStart_) pauseStart_ = host_->now();
        if (!pausing_) {
          pausing_ = true;
          keyPauseSince_ = host_->now();
          host_->present();
        }
        break;
      case KeyEvent::Type::kSuspend:
        suspend();
        break;
    }
  }
}

void TerminalInput::blockOnce(std::optional<Nanos> deadline) {
  std::optional<Nanos> until = deadline;
  if (auto escape = decoder_.deadline()) until = until ? std::min(*until, *escape) : *escape;
  timespec ts{};
  timespec* timeout = nullptr;
  if (until) {
    Nanos left = std::max<Nanos>(0, *until - host_->now());
    ts.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(left % 1'000'000'000);
    timeout = &ts;
  }
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  if (ppoll(fds, wakeFd_ >= 0 ? 2 : 1, timeout, nullptr) < 0 && errno != EINTR) host_->lost();
  takeInAvailable();
}

void TerminalInput::holdWhilePaused() {
  // Nothing of the program runs until the pause is over, or until the
  // screen can be seen again; the clock goes on.
  auto hidden = [this] { return !ending_ && host_->screenHidden(); };
  auto held = [this, &hidden] { return pausing_ || hidden(); };
  if (!held()) return;
  if (!pauseStart_) pauseStart_ = host_->now();
  bool wasHidden = hidden();
  Nanos hiddenSince = wasHidden ? host_->now() : 0;
  while (held()) {
    blockOnce(std::nullopt);
    bool isHidden = hidden();
    if (isHidden && !wasHidden) hiddenSince = host_->now();
    if (wasHidden && !isHidden) reportPause(PauseCause::kTooSmall, hiddenSince);
    wasHidden = isHidden;
  }
  if (wasHidden) reportPause(PauseCause::kTooSmall, hiddenSince);
}

void TerminalInput::suspend() {
  Nanos since = host_->now();
  if (!pauseStart_) pauseStart_ = since;
  host_->suspend();
  newInput_ = true;
  reportPause(PauseCause::kSuspend, since);
}

void TerminalInput::endKeyPause() {
  if (!pausing_) return;
  pausing_ = false;
  reportPause(PauseCause::kPauseKey, keyPauseSince_);
}

void TerminalInput::reportPause(PauseCause cause, Nanos start) {
  pauseLog_.add(PauseReport{cause, start, host_->now()});
}

std::vector<PauseReport> TerminalInput::takePauseReports() {
  return pauseLog_.take();
}

}  // namespace dozovu
