#include "console/terminal/tty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/terminal/resources.h"

namespace dozovu::testing {
namespace {

TEST(RestoreTextTest, KeepsOnlyWholeSequences) {
  RestoreText text;
  EXPECT_TRUE(text.add("\x1b[0m"));
  EXPECT_FALSE(text.add(std::string(RestoreText::kCapacity, 'x')));  // far too long: left out
  EXPECT_TRUE(text.add("\x1b[?25h"));
  EXPECT_TRUE(text.add(std::string(RestoreText::kCapacity - 10, 'y')));  // just fits
  EXPECT_FALSE(text.add("z"));
  ASSERT_EQ(text.count(), 3u);
  EXPECT_EQ(text.sequence(0), "\x1b[0m");
  EXPECT_EQ(text.sequence(1), "\x1b[?25h");
  EXPECT_EQ(text.sequence(2).size(), RestoreText::kCapacity - 10);
  RestoreText many;
  std::size_t kept = 0;
  while (many.add("\x1b[m")) ++kept;
  EXPECT_EQ(kept, RestoreText::kMaxSequences);
}

// A pipe with `room` bytes free; writes of at most PIPE_BUF go in whole or not at all.
struct NearlyFullPipe {
  int fds[2] = {-1, -1};
  explicit NearlyFullPipe(int room) {
    EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
    int size = fcntl(fds[1], F_GETPIPE_SZ);
    std::string fill(static_cast<std::size_t>(size - room), '.');
    EXPECT_EQ(write(fds[1], fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
  }
  ~NearlyFullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  std::string tail() {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) all.append(buf, static_cast<std::size_t>(n));
    return all.substr(all.find_first_not_of('.'));
  }
};

TEST(RestoreTextTest, WritingStopsAtTheFirstSequenceThatDoesNotGoOutWhole) {
  struct Case {
    const char* name;
    int room;
    std::size_t written;
    std::string arrived;
  };
  const Case cases[] = {
      {"room for all", 64, 3, "\x1b[0m\x1b[?25h\x1b[?1049l"},
      {"room for the first two", 12, 2, "\x1b[0m\x1b[?25h"},
      {"the second does not fit, the third would", 6, 1, "\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreText text;
    text.add("\x1b[0m");
    text.add("\x1b[?25h");
    text.add("\x1b[?1049l");
    NearlyFullPipe pipe(c.room);
    EXPECT_EQ(text.writeTo(pipe.fds[1]), c.written);
    EXPECT_EQ(pipe.tail(), c.arrived);
  }
}

TEST(TtyTest, EverySignalThatEndsTheProcessIsHandled) {
  auto sigs = fatalSignals();
  for (int sig : {SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT,  SIGBUS,  SIGFPE,
                  SIGILL,    SIGTRAP, SIGSYS,  SIGXCPU, SIGUSR1,  SIGUSR2, SIGALRM,
                  SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(sig);
    EXPECT_NE(std::find(sigs.begin(), sigs.end(), sig), sigs.end());
  }
  // SIGXFSZ is ignored: the write it comes with fails instead.
  for (int sig :
       {SIGINT, SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD, SIGPIPE, SIGXFSZ, SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(std::find(sigs.begin(), sigs.end(), sig), sigs.end());
  }
}

}  // namespace
}  // namespace dozovu::testing

namespace dozovu::testing {
namespace {

Nanos nowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A child on a pty of its own takes the terminal with Tty, prepares the
// restore text and arms it, then runs `die`; the parent reads (or, stalled,
// does not read) the master.
struct ChildOnPty {
  int master = -1;
  pid_t pid = -1;
  termios before{};

  ChildOnPty(
      const std::vector<std::string>& restore, bool fillOutput, const std::function<void()>& die,
      const std::function<void()>& setup = [] {}) {
    int slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave, &before);
    pid = fork();
    if (pid == 0) {
      close(master);
      if (login_tty(slave) != 0) _exit(120);
      setup();
      Tty tty(0, 1);
      std::string error;
      if (!tty.take(error) || !tty.enterRawMode(error)) _exit(121);
      if (!restore.empty()) {
        tty.prepareRestore({"stale"});
        tty.prepareRestore(restore);
      }
      if (fillOutput) {
        // Fill what the terminal would read, through a description of our
        // own, so that the shared one stays blocking.
        int fd = open(ttyname(1), O_WRONLY | O_NONBLOCK | O_NOCTTY);
        std::string junk(4096, '.');
        while (write(fd, junk.data(), junk.size()) > 0) {
        }
        if (errno != EAGAIN) _exit(122);
      }
      die();
      _exit(123);
    }
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~ChildOnPty() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(master);
  }
  // The wait status once it ended, polling until a generous deadline; -1 if it did not.
  int waitEnd(bool read, std::string* output) {
    Nanos deadline = nowNanos() + 10'000'000'000;
    int status = 0;
    for (;;) {
      if (read) drain(output);
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        pid = -1;
        if (read) drain(output);
        return status;
      }
      if (nowNanos() > deadline) return -1;
      pollfd p{master, POLLIN, 0};
      poll(&p, 1, read ? 5 : 1);
    }
  }
  void drain(std::string* output) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0)
      output->append(buf, static_cast<std::size_t>(n));
  }
};

const std::vector<std::string> kRestore = {"\x1b[0m", "\x1b[?25h", std::string(5000, 'L'),
                                           "\x1b[?1049l"};

TEST(TtyTest, AFatalSignalRestoresModesAndWritesWholeSequences) {
  struct Case {
    const char* name;
    int sig;
  };
  const Case cases[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP},   {"USR1", SIGUSR1},
                        {"ALRM", SIGALRM}, {"SEGV", SIGSEGV}, {"a real-time signal", SIGRTMIN + 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOnPty child(kRestore, false, [&] { raise(c.sig); });
    std::string output;
    int status = child.waitEnd(true, &output);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    // The over-long sequence is left out whole, and what comes after it.
    EXPECT_EQ(output, "\x1b[0m\x1b[?25h");
    termios after{};
    ASSERT_EQ(tcgetattr(child.master, &after), 0);
    EXPECT_EQ(after.c_lflag, child.before.c_lflag);
    EXPECT_EQ(after.c_iflag, child.before.c_iflag);
  }
}

TEST(TtyTest, TheModesComeBackFromTheTakeOn) {
  // Armed before the first change to the modes, with no restore text yet:
  // as a crash in curses' start finds it, or curses' exit() for want of
  // memory, or the program's own end for want of memory.
  struct Case {
    const char* name;
    std::function<void()> die;
    bool bySignal;
    int code;  // the signal or the exit status
    std::string said;
  };
  const Case cases[] = {
      {"a crash", [] { raise(SIGSEGV); }, true, SIGSEGV, ""},
      {"exit() from a library", [] { std::exit(9); }, false, 9, ""},
      {"restoreTerminalNow()",
       [] {
         restoreTerminalNow();
         restoreTerminalNow();  // the second does nothing
         _exit(7);
       },
       false, 7, ""},
      {"an allocation that fails",
       [] {
         std::set_new_handler(endForWantOfMemory);
         // More than any address space: the new-handler is called.
         static char* volatile sink = nullptr;
         sink = new char[std::size_t{1} << 50];
         _exit(sink != nullptr ? 8 : 6);
       },
       false, 1, "dozovu: nedostatek pameti.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reports an allocation that large itself.
    if (!c.said.empty()) continue;
#endif
    ChildOnPty child({}, false, c.die);
    std::string output;
    int status = child.waitEnd(true, &output);
    ASSERT_NE(status, -1);
    if (c.bySignal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.code);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), c.code);
    }
    // Written once the modes are back: the line feed comes out as CR LF.
    EXPECT_EQ(output, c.said);
    termios after{};
    ASSERT_EQ(tcgetattr(child.master, &after), 0);
    EXPECT_EQ(after.c_lflag, child.before.c_lflag);
    EXPECT_EQ(after.c_iflag, child.before.c_iflag);
    EXPECT_EQ(after.c_oflag, child.before.c_oflag);
  }
}

TEST(TtyTest, AFatalSignalEndsAtOnceWhileTheTerminalDoesNotRead) {
  ChildOnPty child(kRestore, true, [] { raise(SIGTERM); });
  int status = child.waitEnd(false, nullptr);
  ASSERT_NE(status, -1) << "still running while its output is stalled";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

volatile int depthLimit = 1 << 30;  // never reached: the stack runs out first

void onUsr2(int) {
  _exit(55);
}

TEST(TtyTest, ASignalIgnoredOrHandledBeforeStaysSo) {
  // Under nohup a hangup stays ignored; a handler of someone else's runs.
  ChildOnPty ignored(
      kRestore, false,
      [] {
        raise(SIGHUP);
        _exit(56);
      },
      [] { signal(SIGHUP, SIG_IGN); });
  std::string output;
  int status = ignored.waitEnd(true, &output);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 56);
  ChildOnPty handled(
      kRestore, false, [] { raise(SIGUSR2); }, [] { signal(SIGUSR2, onUsr2); });
  status = handled.waitEnd(true, &output);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 55);
}

int recurse(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (depth >= depthLimit) return pad[0];
  return recurse(depth + 1) + pad[0];
}

TEST(TtyTest, AStackOverflowStillRestores) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer takes stack overflows itself";
#endif
  ChildOnPty child(kRestore, false, [] { recurse(0); });
  std::string output;
  int status = child.waitEnd(true, &output);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(output, "\x1b[0m\x1b[?25h");
}

}  // namespace
}  // namespace dozovu::testing
