#pragma once
// The record of one run, as JSON Lines appended to a RecordFile: a start
// line, a line for each judged item and each pause, and an end line. Lines
// are written as their events happen; an item's or a pause's line waits
// until the next screen has been shown, so that writing it never delays
// what the person sees. Every line names its run, so that runs appending to
// one file at once can be told apart. The schema is in the manual page.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/input_gate.h"
#include "console/platform.h"
#include "items/run_observer.h"
#include "record/record_file.h"
#include "record/record_schema.h"

namespace dozovu::record {

// What the start line tells besides the time of the run.
struct RunInfo {
  std::string version;                   // the program's
  std::string runId;                     // random, unique per run
  std::optional<std::string> candidate;  // UTF-8, as given
  std::string startedUtc;                // ISO 8601, e.g. 2026-12-23T12:46:12Z
  int columns = 0;                       // the terminal's size at the start
  int rows = 0;
  std::optional<std::string> term;  // TERM, as set

  // The id, the time, the size of the terminal on stdout and TERM of now.
  static RunInfo ofThisRun(std::string version, std::optional<std::string> candidate);
};

// A random run id: 32 hexadecimal digits in the 8-4-4-4-12 form of a UUID.
std::string randomRunId();
// The current time as ISO 8601 UTC to the second.
std::string utcNow();

class RunRecorder final : public RunObserver, public InputListener {
 public:
  // Records a run of the program on `platform`: the program must have this
  // as its observer, and its input gate this as a listener.
  RunRecorder(RecordFile& file, RunInfo info, Platform& platform);
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Writes the start line and prepares the line a fatal signal writes.
  void begin();
  // Writes the lines still waiting, then the end line for a run that ended
  // with exit status `status` and `score` correct answers.
  void finish(int status, int score);
  // The same for a run the program itself could not complete (an exception).
  void finishAfterFailure(int score);

  void testStarted() override;
  void itemJudged(const Item& item, const Answer& answer, bool correct) override;
  void testStopped(bool timedOut) override;

  // InputListener: the key polls, the breaks and the pauses noted on the
  // way, and the waiting lines written a moment after the screen has been
  // shown.
  void keyPolled(Nanos at) override;
  void keyTaken(Nanos at) override;
  void pauseEnded(const PauseReport& pause) override;
  void breakTaken() override { broke_ = true; }
  std::optional<Nanos> idleFrom(Nanos now) override;
  void idle() override { writeWaiting(); }

 private:
  // The screen goes out first and is given a moment to reach the terminal
  // (the kernel moves it there on this CPU) before the disk gets busy; input
  // in that moment comes first, and the lines wait for the next wait then.
  static constexpr Nanos kSettle = 1'000'000;  // 1 ms

  bool wantsPollTime() const { return testFrom_ && !testTo_ && !itemFrom_; }
  void writeWaiting();

  Nanos pausedWithin(Nanos from, Nanos to) const;
  double testSeconds(Nanos at) const;
  std::string itemLine(const Item& item, const Answer& answer, bool correct, Nanos spent) const;
  std::string endLine(Ending ending, int score, Nanos at) const;
  void prepareSignalLine();
  void write(const std::string& line);

  RecordFile& file_;
  RunInfo info_;
  Platform& platform_;

  Nanos startedAt_ = 0;
  std::optional<Nanos> testFrom_;
  std::optional<Nanos> testTo_;
  bool timedOut_ = false;
  bool broke_ = false;
  bool finished_ = false;
  int correct_ = 0;  // right answers among the item lines written
  // The current item: its first key poll and the last key taken in it.
  std::optional<Nanos> itemFrom_;
  Nanos lastKeyAt_ = 0;
  std::vector<PauseReport> pauses_;                   // every pause of the run so far
  std::deque<std::function<std::string()>> waiting_;  // lines to write after the next present
};

}  // namespace dozovu::record
