#pragma once
// Reading a record file back: the runs it holds, and the report printed
// from them, as a table for people or as CSV (RFC 4180) for a spreadsheet.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dozovu::record {

struct ItemRow {
  int item = 0;
  int group = 0;
  std::string answer;  // as shown in the report: "12" typed, 2 RYCHLY picked
  bool correct = false;
  double seconds = 0;
};

struct RunEnd {
  std::string how;  // the end line's ending name
  int score = 0;
  double percentage = 0;
  std::optional<int> band;
  std::optional<std::string> rating;
  double testSeconds = 0;
};

struct RunRecord {
  std::string id;
  std::optional<std::string> started;  // none when the start line is missing
  std::optional<std::string> candidate;
  std::vector<ItemRow> items;
  int pauses = 0;
  double pausedSeconds = 0;
  std::optional<RunEnd> end;  // none: the run did not end

  // Correct answers among the item lines.
  int correctItems() const;
};

struct RecordContents {
  std::vector<RunRecord> runs;        // in the order their first lines come
  std::vector<std::string> problems;  // "line N: why", for the lines skipped
  int linesRead = 0;                  // lines taken in
};

// The runs of a record's text. A line that cannot be read (not JSON, not an
// object of a known kind with the fields of its kind) is skipped and named.
RecordContents readRecord(std::string_view text);

// The report over every run: one row each.
void printRunTable(const RecordContents& record, bool csv, std::ostream& out);
// One run: its items, the score of each group and how it ended.
void printRun(const RunRecord& run, bool csv, std::ostream& out);

// The run whose id is `id` or begins with it, if exactly one is; null else.
const RunRecord* findRun(const RecordContents& record, std::string_view id);

// `dozovu --report FILE [--run ID] [--csv]`: 0 when anything could be read,
// 1 when the file cannot be read at all or `run` is not in it. Problems go
// to `err`, one line each.
int runReport(const std::string& path, const std::optional<std::string>& run, bool csv,
              std::ostream& out, std::ostream& err);

}  // namespace dozovu::record
