#include "record/run_recorder.h"

#include <algorithm>

#include "console/program_end.h"

namespace dozovu::record {
namespace {

// A line appended and the last line prepared after it, as one step for a
// cut-off.
class CutOffHeld {
 public:
  explicit CutOffHeld(RecordSink& sink) : sink_(sink) { sink_.holdCutOff(); }
  ~CutOffHeld() { sink_.releaseCutOff(); }
  CutOffHeld(const CutOffHeld&) = delete;
  CutOffHeld& operator=(const CutOffHeld&) = delete;

 private:
  RecordSink& sink_;
};

}  // namespace

RunRecorder::RunRecorder(RecordSink& sink, RunInfo info, Clock now, RecorderSettings settings)
    : sink_(sink), info_(std::move(info)), now_(std::move(now)), settings_(settings) {}

RunRecorder::RunRecorder(RecordSink& sink, BeginAtInstructions begin, Clock now,
                         RecorderSettings settings)
    : sink_(sink),
      infoAtInstructions_(std::move(begin.info)),
      now_(std::move(now)),
      settings_(settings) {}

RunRecorder::~RunRecorder() {
  // Past this run there is nothing to write on a signal.
  sink_.clearLast();
}

void RunRecorder::write(const std::string& line) {
  if (!sink_.fault().empty()) return;
  if (sink_.append(line)) {
    ++seq_;
  } else {
    // A hole in the record: the run writes nothing more, not even on a signal.
    ended_ = true;
    sink_.clearLast();
  }
}

bool RunRecorder::begin() {
  begun_ = true;
  startedAt_ = now_();
  sink_.begins(info_);
  CutOffHeld held(sink_);
  write(startLine(seq_, info_));
  if (!sink_.fault().empty()) return false;
  prepareSignalLine();
  return true;
}

void RunRecorder::screenShown(Shown screen, const ItemGroup*) {
  // The start menu's first entry leads to the instructions.
  if (screen == Shown::kInstructions && infoAtInstructions_ && !begun_) {
    info_ = infoAtInstructions_();
    begin();
  }
}

void RunRecorder::testStarted() {
  if (!begun_) return;
  testFrom_ = now_();
  itemFrom_.reset();
  Nanos at = *testFrom_;
  waiting_.push_back([this, at](int seq) { return countdownLine(info_.runId, seq, since(at)); });
  prepareSignalLine();
}

void RunRecorder::itemShown(const Item&) {
  if (!begun_) return;
  shownAt_ = now_();
}

void RunRecorder::keyPolled(Nanos at) {
  if (begun_ && wantsPollTime()) itemFrom_ = at;
}

void RunRecorder::keyTaken(Nanos at) {
  if (begun_) lastKeyAt_ = at;
}

void RunRecorder::breakTaken() {
  if (begun_) broke_ = true;
}

void RunRecorder::pauseEnded(const PauseReport& pause) {
  if (!begun_ || ended_) return;
  pauses_.add(pause);
  waiting_.push_back([this, pause](int seq) {
    return pauseLine(info_.runId, seq, pause.cause, since(std::max(pause.start, startedAt_)),
                     secondsOf(pause.end - pause.start));
  });
}

void RunRecorder::itemJudged(const Item& item, const Answer& answer, bool correct) {
  if (!begun_) return;
  Nanos from = itemFrom_.value_or(lastKeyAt_);
  Nanos to = std::max(from, lastKeyAt_);
  Nanos spent = to - from - pauses_.within(from, to);
  Nanos shown = shownAt_;
  itemFrom_.reset();
  ++judged_;
  // The tables live as long as the program: the item is kept by reference.
  waiting_.push_back([this, &item, answer, correct, spent, shown](int seq) {
    ++itemsWritten_;
    if (correct) ++rightWritten_;
    std::optional<bool> verdict;
    if (settings_.writesCorrect) verdict = correct;
    return itemLine(info_.runId, seq, item, answer, verdict, secondsOf(spent), since(shown));
  });
}

void RunRecorder::testStopped(bool timedOut) {
  if (!begun_ || !testFrom_ || testTo_) return;
  testTo_ = now_();
  timedOut_ = timedOut;
  prepareSignalLine();
}

void RunRecorder::resultShown(int score) {
  if (begun_ && !resultScore_) resultScore_ = score;
}

void RunRecorder::presented() {
  // The score (or the time-out notice) is out: the test is over, whatever
  // comes after it, and the end line says so with the band and rating.
  if (resultScore_ && !ended_)
    writeEnd(timedOut_ ? Ending::kTimeOut : Ending::kFinished, *resultScore_);
}

void RunRecorder::idle() {
  if (begun_ && sink_.holdsLines()) {
    CutOffHeld held(sink_);
    sink_.retry();
  }
  writeWaiting();
}

std::optional<Nanos> RunRecorder::idleFrom(Nanos now) {
  if (!waiting_.empty()) return now + kSettle;
  if (begun_ && sink_.holdsLines()) return now + kRetry;
  return std::nullopt;
}

double RunRecorder::testSeconds(Nanos at) const {
  if (!testFrom_) return 0;
  Nanos to = testTo_.value_or(at);
  return secondsOf(to - *testFrom_ - pauses_.within(*testFrom_, to));
}

EndFacts RunRecorder::facts(Ending how, std::optional<int> score, int answered) const {
  Nanos at = now_();
  EndFacts f;
  f.how = how;
  // A run that never reached the test has no score at all.
  f.score = testFrom_ ? score : std::nullopt;
  f.answered = answered;
  f.pauses = pauses_.count();
  f.pausedSeconds = secondsOf(pauses_.within(startedAt_, at));
  f.testSeconds = testSeconds(at);
  f.endedUtc = utcNow();
  return f;
}

void RunRecorder::prepareSignalLine() {
  if (ended_ || !sink_.fault().empty()) return;
  // The score a signal would record counts the item lines written.
  sink_.prepareLast(
      endLine(info_.runId, seq_, facts(settings_.cutOff, rightWritten_, itemsWritten_)));
}

void RunRecorder::writeWaiting() {
  while (!waiting_.empty() && !ended_) {
    auto make = std::move(waiting_.front());
    waiting_.pop_front();
    CutOffHeld held(sink_);
    write(make(seq_));
    // A signal from now on ends the record after this line.
    prepareSignalLine();
  }
}

void RunRecorder::writeEnd(Ending how, int score) {
  writeWaiting();
  if (ended_) return;
  CutOffHeld held(sink_);
  write(endLine(info_.runId, seq_, facts(how, score, judged_)));
  ended_ = true;
  sink_.clearLast();
}

Ending RunRecorder::endingFor(int status) const {
  if (broke_) return Ending::kBreak;
  if (status == kExitErrorStop) return Ending::kErrorStop;
  if (status == kExitNoTerminal) return Ending::kLostTerminal;
  if (timedOut_) return Ending::kTimeOut;
  if (testFrom_) return Ending::kFinished;
  return Ending::kQuit;
}

void RunRecorder::programEnded(int status, int score) {
  if (begun_) writeEnd(endingFor(status), score);
}

void RunRecorder::programFailed(int score) {
  if (begun_) writeEnd(Ending::kErrorStop, score);
}

}  // namespace dozovu::record
