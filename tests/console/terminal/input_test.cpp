#include "console/terminal/input.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/input_gate.h"
#include "console/program_end.h"

namespace dozovu::testkit {
namespace {

// The terminal's input as the program sees it: the input reading one end of
// a socket pair, under the input gate, the signals' news judged by the
// backend's own rule (ScreenNewsJudge), with the rest of the backend faked:
// a real clock, signal news handed in by the test, a screen the test says
// is hidden or not, a foreground it says is ours or not, and a record of
// what was asked of it.
class FakeTerminal : public Platform, public SignalSource, public ScreenSide {
 public:
  Nanos now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  }
  SignalNews takeSignals() override {
    // News is handed out once: it is cleared here, so a test sets a flag and the next look alone
    // sees it. `looks` is raised before the comparison, so the first look is number 1 and a
    // `resizeAt` of 0 never matches.
    SignalNews n = news;
    news = {};
    if (++looks == resizeAt) n.resized = true;
    return n;
  }

  void attach(const Screen*) override {}
  void takeEvents(std::vector<InputEvent>& out) override {
    ScreenNews screen;
    input.take(out, screen);
    judge.tell(screen, out);
  }
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    ScreenNews screen;
    input.await(deadline, out, screen);
    judge.tell(screen, out);
  }
  void present() override { ++presents; }
  void suspendNow() override { ++suspends; }
  void giveUp() override { ++givenUp; }
  void bell() override {}
  bool monochrome() const override { return false; }
  void showLast() override {}
  void reportAtEnd(std::string_view) override {}

  // The view: a window measured again fits from then on.
  bool inForeground() const override { return foreground; }
  void continued() override {
    ++continues;
    hidden_ = false;
  }
  void resized() override {
    ++resizes;
    hidden_ = false;
  }
  bool hidden() const override { return hidden_; }
  // As the backend starts: a window too small from the start is told.
  void startHidden() {
    hidden_ = true;
    judge.tellFitNext();
  }

  TerminalInput input{-1, -1, *this};
  ScreenNewsJudge judge{*this};
  SignalNews news;
  int presents = 0, suspends = 0, continues = 0, resizes = 0, givenUp = 0;
  // A window too small for the screen until the resize that comes with the
  // `resizeAt`-th look at the signals.
  bool hidden_ = false;
  bool foreground = true;
  int looks = 0;
  int resizeAt = 0;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    reader_ = fds[0];
    writer_ = fds[1];
    // type() writes everything before the same thread reads any of it, so a flood larger than the
    // buffers would block for good.
    int big = 1 << 20;
    setsockopt(writer_, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(reader_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    terminal.input = TerminalInput(reader_, -1, terminal);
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
  // Closes the only writing end, so the reader gets what was already sent and then the end of
  // input. The -1 keeps TearDown() from closing the descriptor twice.
  void hangUp() {
    close(writer_);
    writer_ = -1;
  }
  // Every key there is now, as one string of their bytes.
  std::string keys() {
    std::string all;
    while (auto k = gate.readKey()) all += k->text();
    return all;
  }

  // Declared before the gate because members are initialised in this order and the gate is built
  // from it.
  FakeTerminal terminal;
  InputGate gate{terminal};
  int reader_ = -1;
  int writer_ = -1;
};

TEST_F(InputTest, WhatArrivesComesOutAsKeysInOrder) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  // The rows share one gate, so a key left over from one would show up in the next. An arrow comes
  // out as two bytes, 0 and 0x48; the explicit length 4 keeps the string from ending at that zero.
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
  EXPECT_FALSE(gate.takeBreak());
}

TEST_F(InputTest, BreakEndsAWaitAndQueuesNoKey) {
  type("\x03");
  // Has no deadline, so the break itself must end the wait. Taking the break clears it, hence the
  // false from the second call.
  gate.wait(std::nullopt);
  EXPECT_TRUE(gate.takeBreak());
  EXPECT_FALSE(gate.takeBreak());
  EXPECT_EQ(keys(), "");
}

TEST_F(InputTest, APauseSwallowsTheKeyThatEndsIt) {
  // 0x13 starts the pause and x ends it without reaching the program; the y typed later is an
  // ordinary key and starts no new pause.
  type("\x13x");
  EXPECT_EQ(keys(), "");
  EXPECT_EQ(terminal.presents, 1);
  EXPECT_TRUE(gate.takePauseStart().has_value());
  type("y");
  EXPECT_EQ(keys(), "y");
  EXPECT_FALSE(gate.takePauseStart().has_value());
}

TEST_F(InputTest, CtrlZSuspendsAndCountsAsAPause) {
  type("\x1a");
  gate.wait(std::nullopt);
  EXPECT_EQ(terminal.suspends, 1);
  EXPECT_TRUE(gate.takePauseStart().has_value());
}

TEST_F(InputTest, ProctoredTheKeyboardCannotBreakOrSuspend) {
  struct Case {
    const char* name;
    bool proctored;
    std::string bytes;
    SignalNews news;
    bool breaks;
    int suspends;
    std::string keys;
  };
  SignalNews interrupted;
  interrupted.interrupted = true;
  SignalNews stop;
  stop.stopRequested = true;
  // The literals are split before "b" because a hex escape takes all the hex digits that follow:
  // "\x03b" would be the single byte 0x3b. Proctoring concerns the keyboard's control bytes only,
  // so the rows with signal news expect the same break or suspension as without it.
  const Case cases[] = {
      {"Ctrl+C", false, "a\x03", {}, true, 0, "a"},
      {"Ctrl+Z", false, "a\x1a", {}, false, 1, "a"},
      {"proctored: Ctrl+C dropped",
       true,
       "a\x03"
       "b",
       {},
       false,
       0,
       "ab"},
      {"proctored: Ctrl+Z dropped",
       true,
       "a\x1a"
       "b",
       {},
       false,
       0,
       "ab"},
      {"proctored: SIGINT still breaks", true, "", interrupted, true, 0, ""},
      {"proctored: SIGTSTP still suspends", true, "", stop, false, 1, ""},
      {"proctored: the pause key still pauses", true, "\x13xy", {}, false, 0, "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new input for each row, so that neither the proctored setting nor a half-read sequence
    // carries over.
    terminal.input = TerminalInput(reader_, -1, terminal);
    terminal.input.setProctored(c.proctored);
    terminal.suspends = 0;
    terminal.news = c.news;
    InputGate fresh(terminal);  // no break before this row's
    type(c.bytes);
    std::string got;
    while (auto k = fresh.readKey()) got += k->text();
    EXPECT_EQ(got, c.keys);
    EXPECT_EQ(fresh.takeBreak(), c.breaks);
    EXPECT_EQ(terminal.suspends, c.suspends);
  }
}

TEST_F(InputTest, ALoneEscIsAKeyOnceTheDelayHasPassed) {
  type("\x1b");
  // Nothing yet: Esc may be the first byte of a sequence such as an arrow's, so it is held back
  // until the delay shows that no more follows.
  EXPECT_EQ(keys(), "");
  while (gate.queuedKeys() == 0) gate.wait(std::nullopt);
  EXPECT_EQ(keys(), "\x1b");
}

TEST_F(InputTest, AWaitEndsAtItsDeadlineWithoutInput) {
  // 2 ms ahead. Only waking too early fails the test; a late return on a busy machine is accepted.
  Nanos deadline = terminal.now() + 2'000'000;
  gate.wait(deadline);
  EXPECT_GE(terminal.now(), deadline);
  EXPECT_EQ(keys(), "");
}

TEST_F(InputTest, SignalNewsReachesTheBackend) {
  terminal.news.resized = true;
  gate.wait(std::nullopt);
  EXPECT_EQ(terminal.resizes, 1);
  terminal.news.continued = true;
  gate.wait(std::nullopt);
  EXPECT_EQ(terminal.continues, 1);
  terminal.news.resized = true;
  terminal.news.continued = true;
  gate.wait(std::nullopt);
  EXPECT_EQ(terminal.continues, 2);
  EXPECT_EQ(terminal.resizes, 1) << "a continue takes the window again: no second measure";
  terminal.news.interrupted = true;
  gate.wait(std::nullopt);
  EXPECT_TRUE(gate.takeBreak());
  terminal.news.stopRequested = true;
  gate.wait(std::nullopt);
  EXPECT_EQ(terminal.suspends, 1);
}

TEST_F(InputTest, AContinueInTheBackgroundSuspendsUntilTheForeground) {
  terminal.foreground = false;
  terminal.news.continued = true;
  terminal.news.resized = true;
  gate.wait(std::nullopt);
  EXPECT_EQ(terminal.suspends, 1) << "the gate suspends: not a byte to the shell's terminal";
  EXPECT_EQ(terminal.continues, 0);
  EXPECT_EQ(terminal.resizes, 0) << "the view is left alone until the way back";
  EXPECT_TRUE(gate.takePauseStart().has_value()) << "a pause for the clock";
}

TEST_F(InputTest, TheEndOfInputIsALostTerminal) {
  type("a");
  hangUp();
  // The byte sent before the hang-up still arrives as a key; only the next read meets the end and
  // throws.
  EXPECT_EQ(gate.readKey(), Key::character('a'));
  try {
    gate.readKey();
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNoTerminal);
  }
  EXPECT_EQ(terminal.givenUp, 1);
}

TEST_F(InputTest, KeysTypedWhileTheScreenIsHiddenAreThrownAway) {
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  ASSERT_EQ(write(wake[1], "w", 1), 1);  // the signal pipe stays readable
  terminal.input = TerminalInput(reader_, wake[0], terminal);
  terminal.startHidden();
  terminal.resizeAt = 2;  // the look after the one that reads the keys
  type("ab\r");
  EXPECT_EQ(gate.readKey(), std::nullopt) << "held until the resize, the keys dropped";
  EXPECT_EQ(terminal.resizes, 1);
  EXPECT_EQ(gate.droppedKeys(), 3u);
  EXPECT_TRUE(gate.takePauseStart().has_value()) << "the clock counts it as a pause";
  type("c");
  EXPECT_EQ(gate.readKey(), Key::character('c')) << "seen again: keys count";
  close(wake[0]);
  close(wake[1]);
}

TEST_F(InputTest, CtrlCStillActsWhileTheScreenIsHidden) {
  terminal.startHidden();
  type(
      "a\x03"
      "b");
  // Not held: the program is to end (and throws away what is left itself).
  EXPECT_EQ(gate.readKey(), Key::character('b'));
  EXPECT_EQ(gate.droppedKeys(), 1u) << "the key before the break was dropped";
  EXPECT_TRUE(gate.takeBreak());
  EXPECT_EQ(gate.readKey(), std::nullopt);
}

TEST_F(InputTest, AFloodIsBoundedAndTheBreakBehindItStillSeen) {
  // Puts the break behind three full looks' worth of keys, so it is found only if reading goes on
  // after the queue is full.
  const std::size_t flood = 3 * TerminalInput::kReadPerLook;
  type(std::string(flood, '7') + "\x03");
  std::size_t looks = 0;
  while (!gate.takeBreak()) {
    gate.wait(std::nullopt);
    ASSERT_LE(gate.queuedKeys(), InputGate::kMaxQueuedKeys);
    // Turns a break that is never seen into a failure instead of an endless loop.
    ASSERT_LT(++looks, 10u);
  }
  EXPECT_EQ(gate.queuedKeys(), InputGate::kMaxQueuedKeys);
  // Keys that did not fit are counted, while the break is not a key and does not count. All the
  // keys are alike, so the test does not settle which of them are kept.
  EXPECT_EQ(gate.droppedKeys(), flood - InputGate::kMaxQueuedKeys);
  // Once the program has taken the keys, new ones are queued again.
  EXPECT_EQ(keys(), std::string(InputGate::kMaxQueuedKeys, '7'));
  type("\r");
  EXPECT_EQ(keys(), "\r");
}

}  // namespace
}  // namespace dozovu::testkit
