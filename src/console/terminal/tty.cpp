#include "console/terminal/tty.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/signal_line.h"
#include "console/terminal/resources.h"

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
  int wakeFd = -1;                      // write end of the self-pipe
  int inFd = -1;
  int outFd = -1;
  int restoreFd = -1;  // the terminal once more, non-blocking, for the handlers' writes
  int outFlags = -1;   // the description's flags as found
  termios saved{};
  // Double-buffered: the handlers read text[current]; the program writes
  // the other one and only then flips `current`.
  RestoreText text[2];
  volatile sig_atomic_t current = 0;
};
SignalShared shared;

constexpr int kWakingSignals[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};
struct sigaction oldWaking[std::size(kWakingSignals)];
std::vector<std::pair<int, struct sigaction>> oldFatal;
struct sigaction oldPipe {};

// The handlers run here, so that a stack overflow still restores.
alignas(16) std::array<char, std::size_t{64} * 1024> altStack;
stack_t oldAltStack{};

bool isFault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP ||
         sig == SIGSYS || sig == SIGABRT;
}

void wake() {
  int saved = errno;
  if (shared.wakeFd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(shared.wakeFd, &byte, 1);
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
  signal_line::writeFromHandler();  // the run's record, when one is kept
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

int clearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return flags;
}

void putNonBlockingBack(int fd, int flags) {
  if (flags < 0 || (flags & O_NONBLOCK) == 0) return;
  int now = fcntl(fd, F_GETFL);
  if (now >= 0) fcntl(fd, F_SETFL, now | O_NONBLOCK);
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
  tcsetattr(shared.inFd, TCSANOW, &shared.saved);
  if (shared.restoreFd >= 0) shared.text[shared.current].writeTo(shared.restoreFd);
  if (shared.outFlags >= 0 && (shared.outFlags & O_NONBLOCK) != 0) {
    fcntl(shared.outFd, F_SETFL, shared.outFlags);
  }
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

bool Tty::take(std::string& error) {
  if (tcgetattr(in_, &saved_) != 0) {
    error = "dozovu: rezim terminalu nelze zjistit.";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = outOfDescriptors(errno) ? kNoDescriptors : "dozovu: nelze pripravit obsluhu signalu.";
    return false;
  }
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  // A description of its own, so that the handlers' writes can be
  // non-blocking without making the shared one so.
  char name[256];
  if (ttyname_r(out_, name, sizeof name) != 0) {
    // No name under /dev (a container without /dev/pts): the same terminal
    // through /proc is still a description of its own.
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", out_);
  }
  // Without it the handlers still give the modes back, and write nothing.
  restoreFd_ = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (restoreFd_ < 0 && outOfDescriptors(errno)) {
    close(wakeRead_);
    close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    error = kNoDescriptors;
    return false;
  }
  savedInFlags_ = fcntl(in_, F_GETFL);
  savedOutFlags_ = fcntl(out_, F_GETFL);
  taken_ = true;

  shared.saved = saved_;
  shared.inFd = in_;
  shared.outFd = out_;
  shared.outFlags = savedOutFlags_;
  shared.wakeFd = wakeWrite_;
  shared.restoreFd = restoreFd_;
  shared.text[0].clear();
  shared.text[1].clear();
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
  installSignals();
  // Left non-blocking by an earlier program, a stalled terminal would make
  // curses retry its writes at full speed.
  clearNonBlocking(in_);
  clearNonBlocking(out_);
  return true;
}

bool Tty::enterRawMode(std::string& error) {
  termios mode{};
  if (tcgetattr(in_, &mode) != 0) {
    error = "dozovu: rezim terminalu nelze zjistit.";
    return false;
  }
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ISTRIP | ICRNL | INLCR | IGNCR | BRKINT);
  mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(in_, TCSANOW, &mode) != 0) {
    error = "dozovu: rezim terminalu nelze nastavit.";
    return false;
  }
  raw_ = mode;
  rawSet_ = true;
  return true;
}

void Tty::prepareRestore(const std::vector<std::string>& sequences) {
  int next = 1 - shared.current;
  RestoreText& text = shared.text[next];
  text.clear();
  for (const std::string& s : sequences) {
    if (!text.add(s)) break;  // the rest would come out of order
  }
  // The text is complete before a handler can see it as the current one.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  shared.current = next;
}

void Tty::keepBlocking() {
  clearNonBlocking(out_);
  if (in_ != out_) clearNonBlocking(in_);
}

bool Tty::signalled() const {
  return shared.signalled != 0;
}

SignalNews Tty::takeSignals() {
  SignalNews news;
  if (!shared.signalled) return news;
  shared.signalled = 0;
  char drain[64];
  while (read(wakeRead_, drain, sizeof drain) > 0) {
  }
  // Each flag is cleared before it is acted on: one that comes again
  // meanwhile is seen at the next look.
  if (shared.interrupted) {
    shared.interrupted = 0;
    news.interrupted = true;
  }
  if (shared.resized) {
    shared.resized = 0;
    news.resized = true;
  }
  if (shared.continued) {
    shared.continued = 0;
    news.continued = true;
  }
  if (shared.stopRequested) {
    shared.stopRequested = 0;
    news.stopRequested = true;
  }
  return news;
}

void Tty::restoreModes() {
  // TCSANOW: the output modes are the ones found, so what is still queued
  // looks the same either way, and a drain may never come.
  if (taken_) tcsetattr(in_, TCSANOW, &saved_);
}

void Tty::stopLikeAJob() {
  restoreModes();
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &old);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  stopUntilForeground();
}

bool Tty::inForeground() const {
  pid_t foreground = tcgetpgrp(in_);
  // A terminal that cannot tell (hung up, say) is left for the reads to judge.
  return foreground < 0 || foreground == getpgrp();
}

void Tty::stopUntilForeground() {
  // Continued in the background (kill -CONT, bg), the terminal is the
  // shell's: stop again, the whole group as the terminal itself would stop
  // it, until fg. SIGSTOP, since a stop signal sent to a group whose parent
  // has gone (an orphaned one) could be ignored and leave this a busy loop.
  while (!inForeground()) kill(0, SIGSTOP);
  // Back (fg): the shell may have set modes of its own.
  shared.continued = 0;
  if (rawSet_) tcsetattr(in_, TCSANOW, &raw_);
}

void Tty::installSignals() {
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
    if (old.sa_handler != SIG_DFL && !isFault(sig)) sigaction(sig, &old, nullptr);
  }
  // Output goes to a terminal; a write error shows as an error of its own.
  act.sa_handler = SIG_IGN;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;
  sigaction(SIGPIPE, &act, &oldPipe);
  signalsInstalled_ = true;
}

void Tty::uninstallSignals() {
  if (!signalsInstalled_) return;
  signalsInstalled_ = false;
  shared.active = 0;
  for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) {
    sigaction(kWakingSignals[i], &oldWaking[i], nullptr);
  }
  for (const auto& [sig, old] : oldFatal) sigaction(sig, &old, nullptr);
  oldFatal.clear();
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaltstack(&oldAltStack, nullptr);
}

void Tty::restoreFlags() {
  putNonBlockingBack(out_, savedOutFlags_);
  if (in_ != out_) putNonBlockingBack(in_, savedInFlags_);
}

void Tty::release() {
  if (!taken_) return;
  shared.active = 0;
  restoreModes();
  restoreFlags();
  uninstallSignals();
  taken_ = false;
  rawSet_ = false;
  shared.wakeFd = -1;
  shared.restoreFd = -1;
  for (int* fd : {&wakeRead_, &wakeWrite_, &restoreFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace dozovu
