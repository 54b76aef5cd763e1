#pragma once
// The one pass over every run that the table, --answers, --groups, --items
// and the workbook share: each line read once, what each view needs of a
// run kept until the pass is over, and what it found wrong said after it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "report/item_statistics.h"
#include "report/record_reader.h"

namespace dozovu::report {

// The runs of a store in the order they first appeared.
std::vector<const RunSummary*> allRuns(const RunStore& store);

// What a pass found wrong with runs: said once each, after the pass.
void sayAfterPass(Messages& msg, const RecordReader& reader,
                  const std::vector<const RunSummary*>& runs);

// After a pass over every run: false, said, when the record holds no line
// that could be read (none at all, only blank lines, or only damaged ones).
bool sayIfNothingRead(Messages& msg, const RecordReader& reader);

// A temporary file that could not be written or read back (a full disk).
struct SpillFailed {
  std::string why;  // Czech, clean for the terminal
};

// A temporary file of a view's rows, written once and read back once.
class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  // Each throws SpillFailed when the file fails.
  void put(const void* data, std::size_t n);
  // Back to the first byte, to read; false when nothing was written.
  bool rewind();
  void get(void* data, std::size_t n);

 private:
  std::FILE* file_ = nullptr;
};

// The sink of the pass over every run. Answers go to `row` as soon as their
// run's start line is known (which the rows show): at once when it came
// first, as it does, else when it comes, or after the pass for a run that
// has none. Items' times wait in a temporary file for the statistics,
// which know only after the pass which runs they use.
class EveryRun : public AllRuns {
 public:
  using Row = std::function<void(const RunSummary&, const RecordLine&)>;
  EveryRun(RunStore& store, Row row, bool times)
      : AllRuns(store), row_(std::move(row)), times_(times) {}
  void take(RunSummary& run, const RecordLine& line) override;
  // After the pass: the answers held for runs without a start line.
  void finish();
  // The times of the runs the statistics use (after `stats.choose`).
  void addTimes(ItemStatistics& stats);

 private:
  Row row_;
  bool times_;
  std::unordered_map<std::uint32_t, std::vector<RecordLine>> held_;  // by run order
  SpillFile tenths_;  // per item line: its run, its item, its time in tenths of a second
  std::uint64_t timed_ = 0;
};

// Answer rows kept in a temporary file until the views that need every run
// first (the text's column widths, the workbook's sheets) can write them.
class AnswerSpill {
 public:
  void add(const RunSummary& run, const RecordLine& item);
  std::uint64_t rows() const { return rows_; }
  // Each row again, in the order added. Throws SpillFailed when the file
  // fails.
  void replay(const RunStore& store, const EveryRun::Row& row);

 private:
  SpillFile file_;
  std::uint64_t rows_ = 0;
};

}  // namespace dozovu::report
