#pragma once
// The run's record in a browser: the same recorder as at the terminal,
// into the page's storage and delivery (record.js). The record begins when
// the start menu's first entry is chosen: a visit that never starts the
// test leaves nothing behind.
#include <memory>
#include <optional>
#include <string>

#include "console/input_gate.h"
#include "items/run_observer.h"
#include "record/record_sink.h"
#include "record/run_recorder.h"

namespace dozovu {

// record.js as a sink: each line kept at once, the line for a page left
// written by the page itself on `pagehide`.
class PageSink final : public record::RecordSink {
 public:
  bool append(std::string_view line) override;
  void prepareLast(std::string_view line) override;
  void clearLast() override;
  std::string fault() const override { return fault_; }

 private:
  std::string fault_;
};

// The recorder, begun once the test is chosen; before that it hears nothing.
class PageRecording final : public RunObserver, public InputListener {
 public:
  PageRecording(std::string version, std::optional<std::string> candidate, Platform& platform);

  // At the program's end: the end line, unless written already.
  void finish(int status, int score);

  // RunObserver
  void screenShown(Shown screen, const ItemGroup* group) override;
  void testStarted() override;
  void itemShown(const Item& item) override;
  void itemJudged(const Item& item, const Answer& answer, bool right) override;
  void testStopped(bool timedOut) override;
  void ratingShown(int score) override;

  // InputListener
  void keyPolled(Nanos at) override;
  void keyTaken(Nanos at) override;
  void breakTaken() override;
  void pauseEnded(const PauseReport& pause) override;
  void presented() override;
  std::optional<Nanos> idleFrom(Nanos now) override;
  void idle() override;

 private:
  std::string version_;
  std::optional<std::string> candidate_;
  Platform& platform_;
  PageSink sink_;
  std::unique_ptr<record::RunRecorder> recorder_;
};

// The candidate id of the page's address (?candidate=), if any.
std::optional<std::string> candidateOfAddress();
// Waits until the page is wired and has read its site file and what
// earlier visits left; false when it shows a message instead of the test.
bool pageReady();
// Shows `message` instead of the test.
void refuseOnPage(const std::string& message);

}  // namespace dozovu
