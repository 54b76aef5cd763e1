/*
 * Turns signal news and tty bytes into one list of input events. A wait sleeps until the nearer of
 * the caller's deadline and the decoder's, then runs the same look as a plain take: signals first,
 * then bytes through the decoder, then a held key that has come due. Once the terminal is lost,
 * waits return at once and each look reports the loss again.
 */
#include "console/terminal/input.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace dozovu {

void TerminalInput::take(std::vector<InputEvent>& out, ScreenNews& screen) {
  SignalNews news = signals_->takeSignals();
  if (news.interrupted) out.push_back(InputEvent::of(InputEvent::Type::kBreak));
  if (news.stopRequested) out.push_back(InputEvent::of(InputEvent::Type::kSuspend));
  screen.continued = screen.continued || news.continued;
  screen.resized = screen.resized || news.resized;
  readTty(out);
  // After the read, so that bytes just arrived reach the decoder before the deadline of a held Esc
  // is judged.
  expireIfDue(out);
}

void TerminalInput::await(std::optional<Nanos> deadline, std::vector<InputEvent>& out,
                          ScreenNews& screen) {
  block(deadline);
  take(out, screen);
}

void TerminalInput::readTty(std::vector<InputEvent>& out) {
  std::size_t taken = 0;
  while (taken < kReadPerLook && !lost_) {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      lost_ = true;
      break;
    }
    if (r == 0) return;
    if ((p.revents & POLLNVAL) != 0) {
      lost_ = true;
      break;
    }
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) == 0) return;
    char buf[4096];
    ssize_t n = read(fd_, buf, std::min(sizeof buf, kReadPerLook - taken));
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
      decoded_.clear();
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), signals_->now(), decoded_);
      deliver(out);
      // A short read means the tty is drained for now, which saves another poll. Full reads go on
      // up to the limit, 4 x 4096 = 16384 bytes, and the rest is left for the next look.
      if (static_cast<std::size_t>(n) < sizeof buf) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    lost_ = true;  // end of input, or the terminal hung up (EIO)
  }
  if (lost_) out.push_back(InputEvent::of(InputEvent::Type::kLost));
}

void TerminalInput::expireIfDue(std::vector<InputEvent>& out) {
  auto due = decoder_.deadline();
  if (!due || signals_->now() < *due) return;
  decoded_.clear();
  decoder_.expire(decoded_);
  deliver(out);
}

void TerminalInput::deliver(std::vector<InputEvent>& out) {
  for (const KeyEvent& e : decoded_) {
    switch (e.type) {
      case KeyEvent::Type::kKey:
        out.push_back(InputEvent::of(e.key));
        break;
      case KeyEvent::Type::kBreak:
        if (!proctored_) out.push_back(InputEvent::of(InputEvent::Type::kBreak));
        break;
      case KeyEvent::Type::kPause:
        out.push_back(InputEvent::of(InputEvent::Type::kPauseKey));
        break;
      case KeyEvent::Type::kSuspend:
        if (!proctored_) out.push_back(InputEvent::of(InputEvent::Type::kSuspend));
        break;
    }
  }
}

void TerminalInput::block(std::optional<Nanos> deadline) {
  if (lost_) return;
  std::optional<Nanos> until = deadline;
  if (auto escape = decoder_.deadline()) until = until ? std::min(*until, *escape) : *escape;
  timespec ts{};
  timespec* timeout = nullptr;
  if (until) {
    // A deadline already past becomes a zero wait; a negative timespec would fail with EINVAL and
    // be taken below for a lost terminal. With 1,500,000,000 ns left, the wait is 1 s and
    // 500,000,000 ns.
    Nanos left = std::max<Nanos>(0, *until - signals_->now());
    ts.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(left % 1'000'000'000);
    timeout = &ts;
  }
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  if (ppoll(fds, wakeFd_ >= 0 ? 2 : 1, timeout, nullptr) < 0 && errno != EINTR) lost_ = true;
}

}  // namespace dozovu
