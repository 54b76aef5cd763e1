#include "console/terminal/tty.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/terminal/resources.h"

namespace dozovu {
namespace {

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

  HandlerTargets targets;
  targets.inFd = in_;
  targets.outFd = out_;
  targets.outFlags = savedOutFlags_;
  targets.wakeFd = wakeWrite_;
  targets.restoreFd = restoreFd_;
  targets.saved = saved_;
  targets.atFatal = atFatal_;
  tty_signals::arm(targets);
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
  tty_signals::prepareRestore(sequences);
}

void Tty::keepBlocking() {
  clearNonBlocking(out_);
  if (in_ != out_) clearNonBlocking(in_);
}

bool Tty::signalled() const {
  return tty_signals::signalled();
}

SignalNews Tty::takeSignals() {
  return tty_signals::take(wakeRead_);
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
  tty_signals::forgetContinue();
  if (rawSet_) tcsetattr(in_, TCSANOW, &raw_);
}

void Tty::restoreFlags() {
  putNonBlockingBack(out_, savedOutFlags_);
  if (in_ != out_) putNonBlockingBack(in_, savedInFlags_);
}

void Tty::release() {
  if (!taken_) return;
  tty_signals::stopRestoring();
  restoreModes();
  restoreFlags();
  tty_signals::disarm();
  taken_ = false;
  rawSet_ = false;
  for (int* fd : {&wakeRead_, &wakeWrite_, &restoreFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace dozovu
