#include "console/terminal/input.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace dozovu::testing {
namespace {

struct Lost {};

// The rest of the backend as the input sees it: a real clock, signal news
// handed in by the test, and a record of what was asked of it.
class FakeHost : public InputHost {
 public:
  Nanos now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  }
  SignalNews takeSignals() override {
    SignalNews n = news;
    news = {};
    return n;
  }
  void present() override { ++presents; }
  void suspend() override { ++suspends; }
  void continued() override { ++continues; }
  void resized() override { ++resizes; }
  [[noreturn]] void lost() override { throw Lost{}; }

  SignalNews news;
  int presents = 0, suspends = 0, continues = 0, resizes = 0;
};

// The input reading one end of a socket pair; the test types into the other.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    reader_ = fds[0];
    writer_ = fds[1];
    int big = 1 << 20;
    setsockopt(writer_, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(reader_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  }
  void TearDown() override {
    close(reader_);
    if (writer_ >= 0) close(writer_);
  }
  void type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(writer_, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
  }
  void hangUp() {
    close(writer_);
    writer_ = -1;
  }
  // Every key there is now, as one string of their bytes.
  std::string keys() {
    std::string all;
    while (auto k = input.readKey()) all += k->text();
    return all;
  }

  FakeHost host;
  int reader_ = -1;
  int writer_ = -1;
  TerminalInput input{-1, -1, host};
};

TEST_F(InputTest, WhatArrivesComesOutAsKeysInOrder) {
  input = TerminalInput(reader_, -1, host);
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"letters and Enter", "ab\r", "ab\r"},
      {"an arrow between letters", "x\x1b[Ay", std::string("x\0\x48y", 4)},
      {"Backspace as DEL", "\x7f", "\x08"},
      {"an unknown sequence is dropped", "\x1b[99~z", "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    type(c.bytes);
    EXPECT_EQ(keys(), c.keys);
  }
  EXPECT_FALSE(input.takeBreak());
}

TEST_F(InputTest, BreakEndsAWaitAndQueuesNoKey) {
  input = TerminalInput(reader_, -1, host);
  type("\x03");
  input.wait(std::nullopt);
  EXPECT_TRUE(input.takeBreak());
  EXPECT_FALSE(input.takeBreak());
  EXPECT_EQ(keys(), "");
}

TEST_F(InputTest, APauseSwallowsTheKeyThatEndsIt) {
  input = TerminalInput(reader_, -1, host);
  type("\x13x");
  EXPECT_EQ(keys(), "");
  EXPECT_EQ(host.presents, 1);
  EXPECT_TRUE(input.takePauseStart().has_value());
  type("y");
  EXPECT_EQ(keys(), "y");
  EXPECT_FALSE(input.takePauseStart().has_value());
}

TEST_F(InputTest, CtrlZSuspendsAndCountsAsAPause) {
  input = TerminalInput(reader_, -1, host);
  type("\x1a");
  input.wait(std::nullopt);
  EXPECT_EQ(host.suspends, 1);
  EXPECT_TRUE(input.takePauseStart().has_value());
}

TEST_F(InputTest, ALoneEscIsAKeyOnceTheDelayHasPassed) {
  input = TerminalInput(reader_, -1, host);
  type("\x1b");
  EXPECT_EQ(keys(), "");
  while (input.queuedKeys() == 0) input.wait(std::nullopt);
  EXPECT_EQ(keys(), "\x1b");
}

TEST_F(InputTest, AWaitEndsAtItsDeadlineWithoutInput) {
  input = TerminalInput(reader_, -1, host);
  Nanos deadline = host.now() + 2'000'000;
  input.wait(deadline);
  EXPECT_GE(host.now(), deadline);
  EXPECT_EQ(keys(), "");
}

TEST_F(InputTest, SignalNewsReachesTheHost) {
  input = TerminalInput(reader_, -1, host);
  host.news.resized = true;
  host.news.continued = true;
  input.wait(std::nullopt);
  EXPECT_EQ(host.resizes, 1);
  EXPECT_EQ(host.continues, 1);
  host.news.interrupted = true;
  input.wait(std::nullopt);
  EXPECT_TRUE(input.takeBreak());
  host.news.stopRequested = true;
  input.wait(std::nullopt);
  EXPECT_EQ(host.suspends, 1);
}

TEST_F(InputTest, TheEndOfInputIsALostTerminal) {
  input = TerminalInput(reader_, -1, host);
  type("a");
  hangUp();
  EXPECT_EQ(input.readKey(), Key::character('a'));
  EXPECT_THROW(input.readKey(), Lost);
}

// A window too small for the screen: the host says it is hidden until the
// resize that comes in with the `resizeAt`-th look at the signals.
class HidingHost : public FakeHost {
 public:
  bool screenHidden() override { return hidden; }
  SignalNews takeSignals() override {
    SignalNews n = FakeHost::takeSignals();
    if (++looks == resizeAt) n.resized = true;
    return n;
  }
  void resized() override {
    FakeHost::resized();
    hidden = false;
  }
  bool hidden = true;
  int looks = 0;
  int resizeAt = 0;
};

TEST_F(InputTest, KeysTypedWhileTheScreenIsHiddenAreThrownAway) {
  HidingHost hiding;
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  ASSERT_EQ(write(wake[1], "w", 1), 1);  // the signal pipe stays readable
  input = TerminalInput(reader_, wake[0], hiding);
  hiding.resizeAt = 2;  // the look after the one that reads the keys
  type("ab\r");
  EXPECT_EQ(input.readKey(), std::nullopt) << "held until the resize, the keys dropped";
  EXPECT_EQ(hiding.resizes, 1);
  EXPECT_EQ(input.droppedKeys(), 3u);
  EXPECT_TRUE(input.takePauseStart().has_value()) << "the clock counts it as a pause";
  type("c");
  EXPECT_EQ(input.readKey(), Key::character('c')) << "seen again: keys count";
  close(wake[0]);
  close(wake[1]);
}

TEST_F(InputTest, CtrlCStillActsWhileTheScreenIsHidden) {
  HidingHost hiding;
  input = TerminalInput(reader_, -1, hiding);
  type(
      "a\x03"
      "b");
  // Not held: the program is to end (and throws away what is left itself).
  EXPECT_EQ(input.readKey(), Key::character('b'));
  EXPECT_EQ(input.droppedKeys(), 1u) << "the key before the break was dropped";
  EXPECT_TRUE(input.takeBreak());
  EXPECT_EQ(input.readKey(), std::nullopt);
}

}  // namespace
}  // namespace dozovu::testing

namespace dozovu::testing {
namespace {

TEST_F(InputTest, AFloodIsBoundedAndTheBreakBehindItStillSeen) {
  input = TerminalInput(reader_, -1, host);
  const std::size_t flood = 3 * TerminalInput::kReadPerLook;
  type(std::string(flood, '7') + "\x03");
  std::size_t looks = 0;
  while (!input.takeBreak()) {
    input.wait(std::nullopt);
    ASSERT_LE(input.queuedKeys(), TerminalInput::kMaxQueuedKeys);
    ASSERT_LT(++looks, 10u);
  }
  EXPECT_EQ(input.queuedKeys(), TerminalInput::kMaxQueuedKeys);
  EXPECT_EQ(input.droppedKeys(), flood - TerminalInput::kMaxQueuedKeys);
  // Once the program has taken the keys, new ones are queued again.
  EXPECT_EQ(keys(), std::string(TerminalInput::kMaxQueuedKeys, '7'));
  type("\r");
  EXPECT_EQ(keys(), "\r");
}

}  // namespace
}  // namespace dozovu::testing
