#pragma once
// RunRecorder: the record of one run, handed line by line to a RecordSink:
// a start line, the countdown's start, a line for each judged item and each
// pause, and an end line. Lines are made as their events happen; all but
// the start and the end wait until the next screen has been shown, so that
// writing them never delays what the person sees. The end line follows once
// the result has been shown (the score, or the time-out notice: the test is
// over then, whatever comes after), or at the program's end; nothing
// follows it. Until then the sink keeps a prepared end line for a run cut
// off by a fatal signal.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/platform.h"
#include "record/record_lines.h"
#include "record/record_sink.h"
#include "record/run_info.h"
#include "record/run_timing.h"
#include "run/run_listener.h"

namespace dozovu::record {

// A record that begins by itself once the instructions are shown (the
// start menu's first entry chosen), with the facts `info` gives then: a
// visit that never starts the test leaves nothing behind.
struct BeginAtInstructions {
  std::function<RunInfo()> info;
};

// How a front end's record differs.
struct RecorderSettings {
  // How the prepared line says the run ended: by a fatal signal at the
  // terminal, by the page being left in a browser.
  Ending cutOff = Ending::kSignal;
  // Item lines say whether the answer was right. The page's lines do not:
  // the candidate can open what the browser keeps, and the report judges
  // every answer from the item tables.
  bool writesCorrect = true;
};

class RunRecorder final : public RunListener {
 public:
  using Clock = std::function<Nanos()>;

  // Records a run into `sink`, timed by `now` (the platform's clock), once
  // begin() has written the start line: the program must have this as a
  // listener (Program::listen).
  RunRecorder(RecordSink& sink, RunInfo info, Clock now, RecorderSettings settings = {});
  // The same, begun by the recorder itself at the instructions; until then
  // it hears nothing.
  RunRecorder(RecordSink& sink, BeginAtInstructions begin, Clock now,
              RecorderSettings settings = {});
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Writes the start line and prepares the line a fatal signal writes.
  // False when the start line could not be written (the sink tells why).
  bool begin();

  // RunListener: the run's course.
  void screenShown(Shown screen, const ItemGroup* group) override;
  void testStarted() override;
  void itemShown(const Item& item) override;
  void itemJudged(const Item& item, const Answer& answer, bool correct) override;
  void testStopped(bool timedOut) override;
  void resultShown(int score) override;
  // For a run that ended with exit status `status` and `score` correct
  // answers: the lines still waiting, then the end line, unless the end
  // line was written already.
  void programEnded(int status, int score) override;
  // The same for a run the program itself could not complete (an exception).
  void programFailed(int score) override;

  // RunListener: the key polls, the breaks and the pauses noted on the
  // way, and the waiting lines written a moment after the screen has been
  // shown.
  void keyPolled(Nanos at) override;
  void keyTaken(Nanos at) override;
  void pauseEnded(const PauseReport& pause) override;
  void breakTaken() override;
  void presented() override;
  std::optional<Nanos> idleFrom(Nanos now) override;
  void idle() override;

 private:
  // The screen goes out first and is given a moment to reach the terminal
  // (the kernel moves it there on this CPU) before the disk gets busy; input
  // in that moment comes first, and the lines wait for the next wait then.
  static constexpr Nanos kSettle = 1'000'000;  // 1 ms
  // How often the sink is asked again to put in place lines it holds (a
  // file another process has locked).
  static constexpr Nanos kRetry = 200'000'000;  // 0.2 s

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
  std::function<RunInfo()> infoAtInstructions_;  // for a record begun by itself
  Clock now_;
  RecorderSettings settings_;
  bool begun_ = false;  // begin() was called: the run is heard

  int seq_ = 1;  // the next line's number
  Nanos startedAt_ = 0;
  std::optional<Nanos> testFrom_;
  std::optional<Nanos> testTo_;
  bool timedOut_ = false;
  bool broke_ = false;
  bool ended_ = false;              // the end line is written, or can be no more
  std::optional<int> resultScore_;  // the result was drawn with this score
  int judged_ = 0;                  // items judged
  int itemsWritten_ = 0;            // item lines written, and the right ones among them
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
