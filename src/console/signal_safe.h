#pragma once
// What signal handlers share with the program, written once for all: the
// signals that are faults of the program itself, the hook a fatal signal's
// handler is handed, and the double buffer the program fills while a
// handler may be reading.
#include <signal.h>

#include <atomic>

namespace dozovu {

// The signals that are the program's own faults: they come from the
// instruction that failed, so blocking them (or waiting for them to be
// handled) cannot work; every other signal comes from outside.
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

constexpr bool isFaultSignal(int sig) {
  for (int fault : kFaultSignals) {
    if (fault == sig) return true;
  }
  return false;
}

// Called by a fatal signal's handler (all signals blocked, on its own
// stack): async-signal-safe work only, such as writing a prepared line.
using FatalSignalHook = void (*)() noexcept;

// Two values of T: the program fills the one a handler does not look at,
// then makes it the current one. A handler interrupts the program's one
// thread, so it never sees a value half written.
template <typename T>
class SignalSafeBuffer {
 public:
  // The program's side: `fill` writes the spare value, which then becomes
  // the current one.
  template <typename Fill>
  void publish(Fill&& fill) {
    const int next = current_ == 0 ? 1 : 0;
    fill(values_[next]);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    current_ = next;
  }
  // No current value any more.
  void withdraw() { current_ = -1; }

  // The handler's side: the current value, or null.
  const T* current() const {
    const int i = current_;
    return i < 0 ? nullptr : &values_[i];
  }
  // The current value, withdrawn at once: for what is to be done once.
  const T* take() {
    const int i = current_;
    if (i < 0) return nullptr;
    current_ = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return &values_[i];
  }

 private:
  T values_[2]{};
  volatile sig_atomic_t current_ = -1;
};

}  // namespace dozovu
