#pragma once
// The record of one run, handed line by line to a RecordSink: a start line,
// the countdown's start, a line for each judged item and each pause, and an
// end line. Lines are made as their events happen; all but the start and
// the end wait until the next screen has been shown, so that writing them
// never delays what the person sees. The end line follows once the rating
// screen has been shown (the test is over then, whatever comes after), or
// at the program's end; nothing follows it. Until then the sink keeps a
// prepared end line for a run cut off by a fatal signal.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/input_gate.h"
#include "console/platform.h"
#include "items/run_observer.h"
#include "record/record_lines.h"
#include "record/record_sink.h"
#include "record/run_info.h"
#include "record/run_timing.h"

namespace dozovu::record {

class RunRecorder final : public RunObserver, public InputListener {
 public:
  using Clock = std::function<Nanos()>;

  // Records a run into `sink`, timed by `now` (the platform's clock): the
  // program must have this as its observer, and its input gate this as a
  // listener. `cutOff` is how the prepared line says the run ended: by a
  // fatal signal at the terminal, by the page being left in a browser.
  RunRecorder(RecordSink& sink, RunInfo info, Clock now, Ending cutOff = Ending::kSignal);
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Writes the start line and prepares the line a fatal signal writes.
  // False when the start line could not be written (the sink tells why).
  bool begin();
  // For a run that ended with exit status `status` and `score` correct
  // answers: the lines still waiting, then the end line, unless the end
  // line was written already.
  void finish(int status, int score);
  // The same for a run the program itself could not complete (an exception).
  void finishAfterFailure(int score);

  // RunObserver
  void testStarted() override;
  void itemShown(const Item& item) override;
  void itemJudged(const Item& item, const Answer& answer, bool correct) override;
  void testStopped(bool timedOut) override;
  void ratingShown(int score) override;

  // InputListener: the key polls, the breaks and the pauses noted on the
  // way, and the waiting lines written a moment after the screen has been
  // shown.
  void keyPolled(Nanos at) override;
  void keyTaken(Nanos at) override { lastKeyAt_ = at; }
  void pauseEnded(const PauseReport& pause) override;
  void breakTaken() override { broke_ = true; }
  void presented() override;
  std::optional<Nanos> idleFrom(Nanos now) override;
  void idle() override { writeWaiting(); }

 private:
  // The screen goes out first and is given a moment to reach the terminal
  // (the kernel moves it there on this CPU) before the disk gets busy; input
  // in that moment comes first, and the lines wait for the next wait then.
  static constexpr Nanos kSettle = 1'000'000;  // 1 ms

  bool wantsPollTime() const { return testFrom_ && !testTo_ && !itemFrom_; }
  double since(Nanos at) const { return secondsOf(at - startedAt_); }
  double testSeconds(Nanos at) const;
  EndFacts facts(Ending how, std::optional<int> score, int answered) const;
  Ending endingFor(int status) const;
  void writeEnd(Ending how, int score);
  void prepareSignalLine();
  void writeWaiting();
  void write(const std::string& line);

  RecordSink& sink_;
  RunInfo info_;
  Clock now_;
  Ending cutOff_;

  int seq_ = 1;  // the next line's number
  Nanos startedAt_ = 0;
  std::optional<Nanos> testFrom_;
  std::optional<Nanos> testTo_;
  bool timedOut_ = false;
  bool broke_ = false;
  bool ended_ = false;             // the end line is written, or can be no more
  std::optional<int> ratedScore_;  // the rating screen was drawn with this score
  int judged_ = 0;                 // items judged
  int itemsWritten_ = 0;           // item lines written, and the right ones among them
  int rightWritten_ = 0;
  // The current item: when its screen was shown, its first key poll and
  // the last key taken in it.
  Nanos shownAt_ = 0;
  std::optional<Nanos> itemFrom_;
  Nanos lastKeyAt_ = 0;
  PauseSpans pauses_;
  // Lines to write after the next present; each is made with its number.
  std::deque<std::function<std::string(int seq)>> waiting_;
};

}  // namespace dozovu::record
