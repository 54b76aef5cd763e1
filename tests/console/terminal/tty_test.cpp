#include "console/terminal/tty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>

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
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
                  SIGSYS, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                  SIGPWR, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(sig);
    EXPECT_NE(std::find(sigs.begin(), sigs.end(), sig), sigs.end());
  }
  for (int sig : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD, SIGPIPE, SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(std::find(sigs.begin(), sigs.end(), sig), sigs.end());
  }
}

}  // namespace
}  // namespace dozovu::testing
