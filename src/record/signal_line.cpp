/*
 * Keeps one line in a signal-safe buffer, which ordinary code publishes or withdraws and a signal
 * handler takes and appends to the file.
 */
#include "record/signal_line.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/signal_safe.h"

namespace dozovu::record::signal_line {
namespace {

struct Line {
  char text[kMaxLine];
  std::size_t length;
  int fd;
};
SignalSafeBuffer<Line> prepared;

}  // namespace

void prepare(int fd, std::string_view line) {
  if (line.size() > kMaxLine) {
    clear();
    return;
  }
  prepared.publish([&](Line& next) {
    std::memcpy(next.text, line.data(), line.size());
    next.length = line.size();
    next.fd = fd;
  });
}

void clear() {
  prepared.withdraw();
}

void writeFromHandler() noexcept {
  const Line* line = prepared.take();
  if (line == nullptr) return;
  // write() and fsync() may set errno, which the interrupted code might be about to read.
  int saved = errno;
  if (write(line->fd, line->text, line->length) > 0) fsync(line->fd);
  errno = saved;
}

Hold::Hold() {
  sigset_t outside;
  sigfillset(&outside);
  for (int sig : kFaultSignals) sigdelset(&outside, sig);
  sigprocmask(SIG_BLOCK, &outside, &before_);
}

Hold::~Hold() {
  // Puts back the mask found at construction, so the end of a nested Hold leaves the outer one's
  // signals blocked.
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace dozovu::record::signal_line
