#pragma once
// One line of a record, read and checked against the schema
// (record/record_schema.h): the kind, the run, its fields, and each value
// within the range a run can produce. A line that is not is damaged: named,
// with the reason, and skipped. The JSON is read by line_json.h; the
// checks of what it says are here.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "record/record_schema.h"
#include "report/line_fields.h"
#include "report/line_json.h"
#include "report/timestamp.h"

namespace dozovu::report {

// A real line is a few hundred bytes; a longer one is skipped unread.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
// More lines than any run writes (80 items and its pauses).
inline constexpr std::uint32_t kMaxSeq = 100000;
// Run ids are UUIDs; anything much longer is not one of ours.
inline constexpr std::size_t kMaxRunIdBytes = 100;
// The longest an item or the whole test can take, in seconds (the countdown
// runs 38 min 51 s).
inline constexpr double kMaxTestSeconds = 2500;

// kLost: a merge's note that the run lost a damaged line (record_schema.h).
enum class Kind : std::uint8_t { kStart, kCountdown, kItem, kPause, kEnd, kLost };

struct Pick {
  int entry = 0;
  std::string text;
};

// Every field of every kind; those of other kinds are left as they were.
// Optional texts come as a flag and a string, so that the strings keep their
// buffers from line to line.
struct RecordLine {
  // What a pass looks at in every line comes first, in one cache line: the
  // line is parsed on one thread and taken on another.
  Kind kind = Kind::kStart;
  bool hasSeq = false;       // format 2 lines carry their number within the run
  bool hasReceived = false;  // format 3: stored by a class server, at this time (UTC)
  std::uint32_t seq = 0;
  Timestamp received;
  // item
  int item = 0;
  // Right or wrong by the item tables, whatever the line says; the line's
  // own `correct`, where it has one, and whether the two disagree (a forged
  // or damaged line).
  bool correct = false;
  bool hasStoredCorrect = false;
  bool storedCorrect = false;
  bool correctDisagrees() const { return hasStoredCorrect && storedCorrect != correct; }
  double seconds = 0;  // item: time on it; pause: its length

  std::string run;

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
  bool hasStation = false;  // a browser's named station
  std::string station;
  bool rehearsal = false;  // format 3: a rehearsal, not a test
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
  int group = 0;
  int pickCount = 0;  // 0 for a typed answer
  std::array<Pick, 2> picks;
  std::string typed;
  bool hasKeyed = false;  // format 3: what was keyed for the typed answer
  std::string keyed;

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

// Whether the answer of an item line (its item, picks or typed text) is
// right by the item tables, judged as the program judges it.
bool judgedRight(const RecordLine& item);

// Reads one line (without its line end) into a RecordLine. False with the
// reason in `problem` when it is damaged. Nothing is thrown for any input.
class LineParser {
 public:
  // `text` anywhere: copied to where the parser may read past its end.
  bool parse(std::string_view text, RecordLine& line, LineProblem& problem);
  // `text` followed by kLinePadding readable bytes: read where it is.
  bool parsePadded(std::string_view text, RecordLine& line, LineProblem& problem);

 private:
  bool readLine(std::string_view text, RecordLine& line, LineProblem& problem);
  LineJson json_;
  LineFields fields_;
  std::string copy_;
  bool jsonFailed_ = false;  // the last readLine failed as JSON, not by a check
};

}  // namespace dozovu::report
