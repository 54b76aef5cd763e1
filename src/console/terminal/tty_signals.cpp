#include "console/terminal/tty_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace dozovu {
namespace {

// What the signal handlers share with the program. Only async-signal-safe
// use inside the handlers: flags, write(), tcsetattr(), fcntl().
struct SignalShared {
  volatile sig_atomic_t active = 0;  // the terminal is ours: restore it on a fatal signal
  volatile sig_atomic_t interrupted = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t stopRequested = 0;
  volatile sig_atomic_t signalled = 0;  // any of the above: the self-pipe has a byte
  HandlerTargets targets;
  SignalSafeBuffer<RestoreText> text;
};
SignalShared shared;

constexpr int kWakingSignals[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};
struct sigaction oldWaking[std::size(kWakingSignals)];
std::vector<std::pair<int, struct sigaction>> oldFatal;
struct sigaction oldPipe {};
bool installed = false;

// The handlers run here, so that a stack overflow still restores.
alignas(16) std::array<char, std::size_t{64} * 1024> altStack;
stack_t oldAltStack{};

void wake() {
  int saved = errno;
  if (shared.targets.wakeFd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(shared.targets.wakeFd, &byte, 1);
  }
  errno = saved;
}

void onWakingSignal(int sig) {
  switch (sig) {
    case SIGINT:
      shared.interrupted = 1;
      break;
    case SIGWINCH:
      shared.resized = 1;
      break;
    case SIGCONT:
      shared.continued = 1;
      break;
    case SIGTSTP:
      shared.stopRequested = 1;
      break;
    default:
      break;
  }
  shared.signalled = 1;
  wake();
}

// Gives the terminal back, then dies of the signal as if it had no handler.
// Runs with every signal blocked; nothing here waits for the terminal.
void onFatalSignal(int sig) {
  restoreTerminalNow();
  if (FatalSignalHook hook = shared.targets.atFatal) hook();  // the run's record, say
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

// Curses calls exit() itself when an allocation fails; the terminal must not
// stay raw after it.
void restoreAtExit() {
  restoreTerminalNow();
}

void install() {
  stack_t stack{};
  stack.ss_sp = altStack.data();
  stack.ss_size = altStack.size();
  sigaltstack(&stack, &oldAltStack);

  struct sigaction act {};
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART | SA_ONSTACK;
  act.sa_handler = onWakingSignal;
  for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) {
    sigaction(kWakingSignals[i], &act, &oldWaking[i]);
  }
  sigfillset(&act.sa_mask);
  act.sa_flags = SA_ONSTACK;
  act.sa_handler = onFatalSignal;
  oldFatal.clear();
  for (int sig : fatalSignals()) {
    struct sigaction old {};
    if (sigaction(sig, &act, &old) != 0) continue;
    oldFatal.emplace_back(sig, old);
    // Started with it ignored (nohup, trap ''), it stays ignored: a lost
    // terminal is noticed on the next read instead. A handler someone else
    // put there first (a profiler's SIGPROF) stays too.
    if (old.sa_handler != SIG_DFL && !isFaultSignal(sig)) sigaction(sig, &old, nullptr);
  }
  // Output goes to a terminal; a write error shows as an error of its own.
  act.sa_handler = SIG_IGN;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;
  sigaction(SIGPIPE, &act, &oldPipe);
  installed = true;
}

}  // namespace

bool RestoreText::add(std::string_view sequence) {
  std::size_t start = count_ == 0 ? 0 : ends_[count_ - 1];
  if (count_ == kMaxSequences || sequence.size() > kCapacity - start) return false;
  std::memcpy(bytes_ + start, sequence.data(), sequence.size());
  ends_[count_++] = static_cast<std::uint16_t>(start + sequence.size());
  return true;
}

std::string_view RestoreText::sequence(std::size_t i) const {
  std::size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(bytes_ + start, ends_[i] - start);
}

std::size_t RestoreText::writeTo(int fd) const {
  for (std::size_t i = 0; i < count_; ++i) {
    std::string_view s = sequence(i);
    if (s.empty()) continue;
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 || static_cast<std::size_t>(n) != s.size()) return i;
  }
  return count_;
}

void restoreTerminalNow() noexcept {
  if (!shared.active) return;
  shared.active = 0;
  const HandlerTargets& t = shared.targets;
  tcsetattr(t.inFd, TCSANOW, &t.saved);
  if (const RestoreText* text = shared.text.current(); text != nullptr && t.restoreFd >= 0) {
    text->writeTo(t.restoreFd);
  }
  if (t.outFlags >= 0 && (t.outFlags & O_NONBLOCK) != 0) fcntl(t.outFd, F_SETFL, t.outFlags);
}

std::vector<int> fatalSignals() {
  std::vector<int> sigs = {SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGABRT, SIGBUS,
                           SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,  SIGXCPU, SIGUSR1,
                           SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
  sigs.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigs.push_back(SIGSTKFLT);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
  return sigs;
}

namespace tty_signals {

void arm(const HandlerTargets& targets) {
  shared.targets = targets;
  shared.text.withdraw();
  shared.interrupted = 0;
  shared.resized = 0;
  shared.continued = 0;
  shared.stopRequested = 0;
  shared.signalled = 0;
  static bool exitHooked = false;
  if (!exitHooked) exitHooked = std::atexit(restoreAtExit) == 0;
  // Armed before the first change: a crash anywhere in curses' start gives
  // the modes back (the escape text joins once the view has one).
  shared.active = 1;
  install();
}

void stopRestoring() {
  shared.active = 0;
}

void disarm() {
  if (installed) {
    installed = false;
    shared.active = 0;
    for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) {
      sigaction(kWakingSignals[i], &oldWaking[i], nullptr);
    }
    for (const auto& [sig, old] : oldFatal) sigaction(sig, &old, nullptr);
    oldFatal.clear();
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaltstack(&oldAltStack, nullptr);
  }
  shared.targets.wakeFd = -1;
  shared.targets.restoreFd = -1;
}

void prepareRestore(const std::vector<std::string>& sequences) {
  shared.text.publish([&](RestoreText& text) {
    text.clear();
    for (const std::string& s : sequences) {
      if (!text.add(s)) break;  // the rest would come out of order
    }
  });
}

bool signalled() {
  return shared.signalled != 0;
}

SignalNews take(int wakeRead) {
  SignalNews news;
  if (!shared.signalled) return news;
  shared.signalled = 0;
  char drain[64];
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
  // Each flag is cleared before it is acted on: one that comes again
  // meanwhile is seen at the next look.
  auto taken = [](volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
  };
  news.interrupted = taken(shared.interrupted);
  news.resized = taken(shared.resized);
  news.continued = taken(shared.continued);
  news.stopRequested = taken(shared.stopRequested);
  return news;
}

void forgetContinue() {
  shared.continued = 0;
}

}  // namespace tty_signals
}  // namespace dozovu
