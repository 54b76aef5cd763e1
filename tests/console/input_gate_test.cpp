/*
 * Feeds the input gate with scripted raw events and checks what the program gets out of it: keys
 * in order, a break flag, the pauses with their times and the number of dropped keys. `RawSource`
 * plays the terminal and keeps its own clock, while `Notes` writes down what the gate tells its
 * listeners, so that a whole run can be compared as text. Holds come from a pause key or from a
 * screen that is too small or hidden; each ends with its own cause, and a break ends them all.
 */
#include "console/input_gate.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/program_end.h"

namespace dozovu::testkit {
namespace {

using Type = InputEvent::Type;

// Raw events at given moments; the clock moves only when the gate blocks,
// to the next event.
class RawSource : public Platform {
 public:
  struct Step {
    Nanos at;
    InputEvent event;
  };
  // Has to be in ascending order of `at`, because only the front is looked at.
  std::deque<Step> steps;
  Nanos time = 0;
  int presents = 0;
  int suspends = 0;
  int givenUp = 0;

  void attach(const Screen*) override {}
  Nanos now() override { return time; }
  void takeEvents(std::vector<InputEvent>& out) override {
    while (!steps.empty() && steps.front().at <= time) {
      out.push_back(steps.front().event);
      steps.pop_front();
    }
  }
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    // No event and no deadline would hang the test; throwing makes a gate that waits once too
    // often fail instead.
    if (steps.empty() && !deadline) throw std::runtime_error("blocked for good");
    Nanos next = steps.empty() ? *deadline : steps.front().at;
    if (deadline) next = std::min(next, *deadline);
    // An event that is already overdue must not turn the clock back.
    time = std::max(time, next);
    takeEvents(out);
  }
  void present() override { ++presents; }
  void suspendNow() override {
    ++suspends;
    time += 7;  // the shell had the terminal for a while
  }
  void giveUp() override { ++givenUp; }
  void bell() override {}
  bool monochrome() const override { return false; }
  void showLast() override {}
  void reportAtEnd(std::string_view) override {}
};

class Notes : public InputListener {
 public:
  std::string pauses;  // "pause-key 1-3, too-small 4-6, ..."
  std::vector<std::string> held;
  void pauseEnded(const PauseReport& p) override {
    // Indexed by the value of the cause, so the names have to stand in the order of `PauseCause`.
    static const char* const kNames[] = {"pause-key", "suspend", "too-small", "hidden"};
    if (!pauses.empty()) pauses += ", ";
    pauses += std::string(kNames[static_cast<int>(p.cause)]) + " " + std::to_string(p.start) + "-" +
              std::to_string(p.end);
  }
  void heldBy(std::optional<PauseCause> cause) override {
    static const char* const kNames[] = {"pause-key", "suspend", "too-small", "hidden"};
    held.emplace_back(cause ? kNames[static_cast<int>(*cause)] : "-");
  }
};

InputEvent key(char c) {
  return InputEvent::of(Key::character(static_cast<std::uint8_t>(c)));
}
// The default cause is only a filler: kPause carries kTooSmall, yet the rows expect pause-key, so
// the type decides there.
InputEvent ev(Type t, PauseCause c = PauseCause::kTooSmall) {
  return InputEvent::of(t, c);
}
const InputEvent kPause = ev(Type::kPauseKey);
const InputEvent kBreak = ev(Type::kBreak);
const InputEvent kSuspend = ev(Type::kSuspend);
const InputEvent kSmall = ev(Type::kUnusable, PauseCause::kTooSmall);
const InputEvent kFits = ev(Type::kUsable, PauseCause::kTooSmall);
const InputEvent kHidden = ev(Type::kUnusable, PauseCause::kHidden);
const InputEvent kShown = ev(Type::kUsable, PauseCause::kHidden);

TEST(InputGateTest, WhatTheProgramSees) {
  struct Case {
    const char* name;
    std::vector<RawSource::Step> steps;
    std::string keys;  // read by the program once every event is in
    bool breakTaken;
    std::string pauses;
    std::size_t dropped;
    std::vector<std::string> held;
    std::optional<Nanos> pauseStart;
  };
  // A pause key outranks a small screen in what is reported: when it comes second, `held` reads
  // too-small, pause-key, then too-small again, as the break closes the pause first. A key that
  // ends a pause is not counted as dropped, while keys typed at a screen too small are. The
  // suspension runs 2-9 because `suspendNow` takes 7. In the break row z at 5 gets through
  // although kFits comes only at 6.
  const Case cases[] = {
      {"keys in order", {{0, key('a')}, {1, key('b')}}, "ab", false, "", 0, {}, {}},
      {"the key that ends a pause is swallowed",
       {{1, kPause}, {3, key('x')}, {4, key('y')}},
       "y",
       false,
       "pause-key 1-3",
       0,
       {"pause-key", "-"},
       1},
      {"a second pause key within a pause changes nothing",
       {{1, kPause}, {2, kPause}, {3, key('x')}},
       "",
       false,
       "pause-key 1-3",
       0,
       {"pause-key", "-"},
       1},
      {"keys typed while the screen cannot be seen are dropped",
       {{1, kSmall}, {2, key('a')}, {3, key('b')}, {5, kFits}, {6, key('c')}},
       "c",
       false,
       "too-small 1-5",
       2,
       {"too-small", "-"},
       1},
      {"held until every cause is gone",
       {{1, kHidden}, {2, kSmall}, {3, kShown}, {4, key('a')}, {6, kFits}, {7, key('b')}},
       "b",
       false,
       "hidden 1-3, too-small 2-6",
       1,
       {"hidden", "too-small", "-"},
       1},
      {"a pause key's end key does not end the hold of a small screen",
       {{1, kPause}, {2, kSmall}, {3, key('x')}, {5, kFits}, {6, key('y')}},
       "y",
       false,
       "pause-key 1-3, too-small 2-5",
       0,
       {"pause-key", "too-small", "-"},
       1},
      {"a suspension is a pause",
       {{2, kSuspend}, {10, key('a')}},
       "a",
       false,
       "suspend 2-9",
       0,
       {},
       2},
      {"a break ends a pause and every hold",
       {{1, kSmall}, {2, kPause}, {4, kBreak}, {5, key('z')}, {6, kFits}},
       "z",
       true,
       "pause-key 2-4, too-small 1-4",
       0,
       {"too-small", "pause-key", "too-small", "-"},
       1},
      {"after a break the pause key holds nothing",
       {{1, kBreak}, {2, kPause}, {3, key('k')}},
       "k",
       true,
       "",
       0,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawSource source;
    source.steps.assign(c.steps.begin(), c.steps.end());
    InputGate gate(source);
    Notes notes;
    gate.addListener(&notes);
    std::string keys;
    while (!source.steps.empty()) gate.wait(std::nullopt);
    // The `readKey` loop below would block in a hold that is still open, and with no steps left
    // `RawSource` would throw, so each row has to end with its holds released.
    bool broke = gate.takeBreak();
    while (auto k = gate.readKey()) keys += k->text();
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(broke, c.breakTaken);
    EXPECT_EQ(notes.pauses, c.pauses);
    EXPECT_EQ(gate.droppedKeys(), c.dropped);
    EXPECT_EQ(notes.held, c.held);
    // The earliest start counts where pauses overlap: hidden 1-3 and too-small 2-6 give 1.
    EXPECT_EQ(gate.takePauseStart(), c.pauseStart);
  }
}

TEST(InputGateTest, TheQueueIsBoundedButThePauseKeyIsNeverDropped) {
  RawSource source;
  for (std::size_t i = 0; i < InputGate::kMaxQueuedKeys + 5; ++i)
    source.steps.push_back({0, key('7')});
  source.steps.push_back({0, kPause});
  source.steps.push_back({3, key('x')});
  InputGate gate(source);
  // All events of moment 0 arrive in this one wait, the pause key last, when the queue is already
  // full.
  gate.wait(std::nullopt);
  EXPECT_EQ(gate.queuedKeys(), InputGate::kMaxQueuedKeys);
  EXPECT_EQ(gate.droppedKeys(), 5u);
  EXPECT_TRUE(gate.readKey().has_value()) << "held until x, then the first 7";
  EXPECT_EQ(source.time, 3);
  EXPECT_EQ(gate.queuedKeys(), InputGate::kMaxQueuedKeys - 1) << "x was swallowed";
}

TEST(InputGateTest, AWaitShowsTheScreenFirstAndEndsAtItsDeadline) {
  RawSource source;
  InputGate gate(source);
  gate.wait(Nanos{40});
  EXPECT_EQ(source.presents, 1);
  EXPECT_EQ(source.time, 40);
  source.steps.push_back({50, key('a')});
  gate.wait(Nanos{90});
  EXPECT_EQ(source.time, 50) << "input ends the wait";
  gate.wait(Nanos{90});
  EXPECT_EQ(source.time, 90) << "a key queued before the wait does not end it";
}

TEST(InputGateTest, TheListenerIsCalledIdleOnlyWhenNothingComesFirst) {
  struct Idle : InputListener {
    int idles = 0;
    // With the waits below starting at 0, 100 and 102, this names the moments 5, 105 and 107; the
    // key at 102 and the deadline at 104 come before the last two.
    std::optional<Nanos> idleFrom(Nanos now) override { return now + 5; }
    void idle() override { ++idles; }
  };
  RawSource source;
  InputGate gate(source);
  Idle idle;
  gate.addListener(&idle);
  gate.wait(Nanos{100});
  // One call for the whole wait, though 95 are still left after the first moment of 5.
  EXPECT_EQ(idle.idles, 1);
  EXPECT_EQ(source.time, 100) << "the wait goes on to its deadline";
  source.steps.push_back({102, key('a')});
  gate.wait(Nanos{200});
  EXPECT_EQ(idle.idles, 1) << "the key came within the moment";
  gate.wait(Nanos{104});
  EXPECT_EQ(idle.idles, 1) << "the deadline came within the moment";
}

TEST(InputGateTest, ALostTerminalEndsTheProgram) {
  RawSource source;
  source.steps.push_back({0, key('a')});
  source.steps.push_back({1, ev(Type::kLost)});
  InputGate gate(source);
  EXPECT_EQ(gate.readKey(), Key::character('a'));
  // `readKey` does not block on an empty queue, so the clock is set by hand to make the loss due.
  source.time = 1;
  try {
    gate.readKey();
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNoTerminal);
  }
  EXPECT_EQ(source.givenUp, 1);
}

}  // namespace
}  // namespace dozovu::testkit
