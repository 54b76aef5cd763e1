#include "console/signal_line.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dozovu::signal_line {
namespace {

constexpr std::size_t kMaxLine = 2048;

// Two buffers: the program fills the one the handler does not look at, then
// switches. The handler interrupts the program's one thread, so it never
// sees a buffer half filled.
struct Prepared {
  char text[2][kMaxLine];
  std::size_t length[2];
  int fd[2];
  volatile sig_atomic_t current = -1;  // the buffer to write, -1 for none
};
Prepared prepared;

}  // namespace

void prepare(int fd, std::string_view line) {
  if (line.size() > kMaxLine) {
    clear();
    return;
  }
  int next = prepared.current == 0 ? 1 : 0;
  std::memcpy(prepared.text[next], line.data(), line.size());
  prepared.length[next] = line.size();
  prepared.fd[next] = fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  prepared.current = next;
}

void clear() {
  prepared.current = -1;
}

void writeFromHandler() noexcept {
  int i = prepared.current;
  if (i < 0) return;
  prepared.current = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  int saved = errno;
  if (write(prepared.fd[i], prepared.text[i], prepared.length[i]) > 0) fsync(prepared.fd[i]);
  errno = saved;
}

Hold::Hold() {
  sigset_t outside;
  sigfillset(&outside);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
    sigdelset(&outside, sig);
  sigprocmask(SIG_BLOCK, &outside, &before_);
}

Hold::~Hold() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace dozovu::signal_line
