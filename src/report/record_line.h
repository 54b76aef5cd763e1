#pragma once
// One line of a record, read and checked against the schema
// (record/record_schema.h): the kind, the run, its fields, and each value
// within the range a run can produce. A line that is not is damaged: named,
// with the reason, and skipped.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "record/record_schema.h"
#include "report/timestamp.h"

namespace dozovu::report {

// A real line is a few hundred bytes; a longer one is skipped unread.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
// A line object, its picks array and a pick: no record nests deeper.
inline constexpr int kMaxDepth = 3;
// More lines than any run writes (80 items and its pauses).
inline constexpr std::uint32_t kMaxSeq = 100000;
// Run ids are UUIDs; anything much longer is not one of ours.
inline constexpr std::size_t kMaxRunIdBytes = 100;
// The longest an item or the whole test can take, in seconds (the countdown
// runs 38 min 51 s).
inline constexpr double kMaxTestSeconds = 2500;

enum class Kind : std::uint8_t { kStart, kCountdown, kItem, kPause, kEnd };

struct Pick {
  int entry = 0;
  std::string text;
};

// Every field of every kind; those of other kinds are left as they were.
// Optional texts come as a flag and a string, so that the strings keep their
// buffers from line to line.
struct RecordLine {
  Kind kind = Kind::kStart;
  std::string run;
  bool hasSeq = false;  // format 2 lines carry their number within the run
  std::uint32_t seq = 0;

  // start
  int format = 0;
  std::string version;
  bool hasCandidate = false;
  std::string candidate;
  Timestamp started;
  bool hasLocal = false;  // format 2
  Timestamp local;
  bool hasHost = false;
  std::string host;
  int columns = 0;
  int rows = 0;
  bool hasTerm = false;
  std::string term;
  bool hasViewport = false;  // a browser's start line
  int viewportWidth = 0;
  int viewportHeight = 0;

  // countdown, item (format 2), pause
  bool hasAt = false;
  double at = 0;

  // item
  int item = 0;
  int group = 0;
  int pickCount = 0;  // 0 for a typed answer
  std::array<Pick, 2> picks;
  std::string typed;
  bool correct = false;
  double seconds = 0;  // item: time on it; pause: its length

  // pause
  record::Cause cause = record::Cause::kPauseKey;

  // end
  record::Ending how = record::Ending::kFinished;
  bool hasScore = false;
  int score = 0;
  double percentage = 0;  // with the score
  bool hasBand = false;
  int band = 0;
  bool hasRating = false;
  std::string rating;
  bool hasCounts = false;  // format 2: answered, pauses, pausedSeconds
  int answered = 0;
  int pauses = 0;
  double pausedSeconds = 0;
  double testSeconds = 0;
  bool hasEnded = false;  // format 2
  Timestamp ended;
};

struct LineProblem {
  std::string why;    // Czech, for the message
  bool torn = false;  // the line stops short: a write cut off
};

// Reads `text` (one line, without its line end) into `line`. False with the
// reason in `problem` when it is damaged. Nothing is thrown for any input.
class LineParser {
 public:
  LineParser();
  ~LineParser();
  LineParser(const LineParser&) = delete;
  LineParser& operator=(const LineParser&) = delete;

  bool parse(std::string_view text, RecordLine& line, LineProblem& problem);

  struct Fields;  // the parser's view of one line (record_line.cpp)

 private:
  std::unique_ptr<Fields> fields_;
};

// What the front of a line in the writer's key order tells without parsing
// it: `{"record":"KIND","run":"` (a format 1 start line has `"format":N,`
// between), then the run id. False for any other line. The id is looked at
// only as far as a question needs: a line --run skips costs a few bytes.
struct RawHead {
  std::string_view kind;
  std::string_view tail;  // the line from the run id's first byte on

  enum class Match { kYes, kNo, kUnknown };
  // Whether the run id begins with `prefix`; unknown when an escape comes
  // first (or the line stops), so that only a parse can tell.
  Match runBegins(std::string_view prefix) const;
  // Whether the run id is `id`, likewise.
  Match runIs(std::string_view id) const;
  // The whole run id; none when it holds an escape.
  std::optional<std::string_view> run() const;
};
bool readRawHead(std::string_view text, RawHead& head);

// Each `"run":"ID"` in a line (ID without escapes), for naming the run of a
// damaged line. Calls `found` for each; stops when it returns false.
template <typename Found>
void forEachRawRunId(std::string_view text, Found found) {
  constexpr std::string_view kKey = R"("run":")";
  std::size_t at = 0;
  while ((at = text.find(kKey, at)) != std::string_view::npos) {
    at += kKey.size();
    std::size_t end = text.find_first_of("\"\\", at);
    if (end == std::string_view::npos) return;
    if (text[end] == '"' && end > at && end - at <= kMaxRunIdBytes &&
        !found(text.substr(at, end - at)))
      return;
    at = end;
  }
}

}  // namespace dozovu::report
