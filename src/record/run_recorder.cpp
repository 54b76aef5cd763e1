#include "run_recorder.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "console/program_end.h"
#include "console/signal_line.h"
#include "items/item.h"
#include "items/rating.h"
#include "record/record_text.h"

namespace dozovu::record {
namespace {

using json = nlohmann::ordered_json;  // NOLINT(readability-identifier-naming): the library's name

// The lines written are still those of the first format.
constexpr int kWrittenFormat = 1;

// Seconds to the millisecond.
double seconds(Nanos nanos) {
  return std::round(static_cast<double>(nanos) / 1e6) / 1000.0;
}

std::string_view causeName(PauseCause cause) {
  switch (cause) {
    case PauseCause::kPauseKey:
      return nameOf(Cause::kPauseKey);
    case PauseCause::kSuspend:
      return nameOf(Cause::kSuspend);
    case PauseCause::kTooSmall:
      return nameOf(Cause::kTooSmall);
    case PauseCause::kHidden:
      return nameOf(Cause::kHidden);
  }
  return nameOf(Cause::kPauseKey);
}

std::string bandText(int score) {
  std::string text;
  for (std::string_view line : bandFor(score).lines) {
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

// Entries are padded with blanks to the list's width; the words count.
std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string randomRunId() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    int d = digit(source);
    if (i == 12) d = 4;            // a random UUID, version 4
    if (i == 16) d = 8 | (d & 3);  // of the usual variant
    id += kHex[d];
  }
  return id;
}

std::string utcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

RunInfo RunInfo::ofThisRun(std::string version, std::optional<std::string> candidate) {
  RunInfo info;
  info.version = std::move(version);
  info.runId = randomRunId();
  info.candidate = std::move(candidate);
  info.startedUtc = utcNow();
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    info.columns = ws.ws_col;
    info.rows = ws.ws_row;
  }
  if (const char* term = std::getenv("TERM")) info.term = std::string(term);
  return info;
}

RunRecorder::RunRecorder(RecordFile& file, RunInfo info, Platform& platform)
    : file_(file), info_(std::move(info)), platform_(platform) {}

RunRecorder::~RunRecorder() {
  // Past this run the handler has nothing to write.
  signal_line::clear();
}

void RunRecorder::write(const std::string& line) {
  file_.append(line);
}

void RunRecorder::begin() {
  startedAt_ = platform_.now();
  json line = {{"record", "start"},
               {"format", kWrittenFormat},
               {"run", info_.runId},
               {"version", info_.version},
               {"candidate", info_.candidate ? json(*info_.candidate) : json(nullptr)},
               {"started", info_.startedUtc},
               {"columns", info_.columns},
               {"rows", info_.rows},
               {"term", info_.term ? json(*info_.term) : json(nullptr)}};
  write(line.dump(-1, ' ', false, json::error_handler_t::replace));
  prepareSignalLine();
}

void RunRecorder::testStarted() {
  testFrom_ = platform_.now();
  itemFrom_.reset();
  prepareSignalLine();
}

void RunRecorder::keyPolled(Nanos at) {
  if (wantsPollTime()) itemFrom_ = at;
}

std::optional<Nanos> RunRecorder::idleFrom(Nanos now) {
  if (waiting_.empty()) return std::nullopt;
  return now + kSettle;
}

void RunRecorder::keyTaken(Nanos at) {
  lastKeyAt_ = at;
}

void RunRecorder::pauseEnded(const PauseReport& pause) {
  pauses_.push_back(pause);
  waiting_.push_back([this, pause] {
    json line = {{"record", "pause"},
                 {"run", info_.runId},
                 {"cause", causeName(pause.cause)},
                 {"at", seconds(std::max<Nanos>(0, pause.start - startedAt_))},
                 {"seconds", seconds(pause.end - pause.start)}};
    return line.dump();
  });
}

Nanos RunRecorder::pausedWithin(Nanos from, Nanos to) const {
  // The union of the pauses (they may overlap) cut to [from, to].
  std::vector<std::pair<Nanos, Nanos>> spans;
  for (const PauseReport& p : pauses_) {
    Nanos a = std::max(p.start, from);
    Nanos b = std::min(p.end, to);
    if (a < b) spans.emplace_back(a, b);
  }
  std::sort(spans.begin(), spans.end());
  Nanos total = 0;
  Nanos reached = from;
  for (auto [a, b] : spans) {
    a = std::max(a, reached);
    if (a < b) {
      total += b - a;
      reached = b;
    }
  }
  return total;
}

void RunRecorder::itemJudged(const Item& item, const Answer& answer, bool correct) {
  Nanos from = itemFrom_.value_or(lastKeyAt_);
  Nanos to = std::max(from, lastKeyAt_);
  Nanos spent = to - from - pausedWithin(from, to);
  itemFrom_.reset();
  // The line is made, like it is written, once the next screen is out; the
  // score a signal would record counts the items written.
  // The tables live as long as the program: the item is kept by reference.
  waiting_.push_back([this, &item, answer, correct, spent] {
    if (correct) ++correct_;
    return itemLine(item, answer, correct, spent);
  });
}

std::string RunRecorder::itemLine(const Item& item, const Answer& answer, bool correct,
                                  Nanos spent) const {
  json line = {
      {"record", "item"}, {"run", info_.runId}, {"item", item.number}, {"group", item.group}};
  if (!item.isChoice()) {
    line["typed"] = utf8OfScreenText(answer.typed);
  } else {
    const std::vector<std::string>& entries = groupOf(item).entriesOf(item);
    json given = json::array();
    for (int pick : answer.picks) {
      bool listed = pick >= 1 && pick <= static_cast<int>(entries.size());
      given.push_back(
          {{"entry", pick},
           {"text", listed ? utf8OfScreenText(trimmed(entries[static_cast<std::size_t>(pick - 1)]))
                           : std::string()}});
    }
    line["picks"] = given;
  }
  line["correct"] = correct;
  line["seconds"] = seconds(spent);
  return line.dump();
}

void RunRecorder::testStopped(bool timedOut) {
  if (!testFrom_ || testTo_) return;
  testTo_ = platform_.now();
  timedOut_ = timedOut;
  prepareSignalLine();
}

double RunRecorder::testSeconds(Nanos at) const {
  if (!testFrom_) return 0;
  Nanos to = testTo_.value_or(at);
  return seconds(to - *testFrom_ - pausedWithin(*testFrom_, to));
}

std::string RunRecorder::endLine(Ending ending, int score, Nanos at) const {
  json line = {{"record", "end"},
               {"run", info_.runId},
               {"how", nameOf(ending)},
               {"score", score},
               {"percentage", percentage(score)}};
  // A run that never reached the test has no rating.
  if (testFrom_) {
    line["band"] = bandFor(score).number;
    line["rating"] = bandText(score);
  } else {
    line["band"] = nullptr;
    line["rating"] = nullptr;
  }
  line["testSeconds"] = testSeconds(at);
  return line.dump();
}

void RunRecorder::prepareSignalLine() {
  if (finished_) return;
  signal_line::prepare(file_.fd(), endLine(Ending::kSignal, correct_, platform_.now()) + "\n");
}

void RunRecorder::writeWaiting() {
  while (!waiting_.empty()) {
    write(waiting_.front()());
    waiting_.pop_front();
    // A signal from now on ends the record after this line.
    prepareSignalLine();
  }
}

void RunRecorder::finish(int status, int score) {
  Ending ending = Ending::kQuit;
  if (broke_) {
    ending = Ending::kBreak;
  } else if (status == kExitErrorStop) {
    ending = Ending::kErrorStop;
  } else if (status == kExitNoTerminal) {
    ending = Ending::kLostTerminal;
  } else if (timedOut_) {
    ending = Ending::kTimeOut;
  } else if (testFrom_) {
    ending = Ending::kFinished;
  }
  writeWaiting();
  finished_ = true;
  signal_line::clear();
  write(endLine(ending, score, platform_.now()));
}

void RunRecorder::finishAfterFailure(int score) {
  writeWaiting();
  finished_ = true;
  signal_line::clear();
  write(endLine(Ending::kErrorStop, score, platform_.now()));
}

}  // namespace dozovu::record
