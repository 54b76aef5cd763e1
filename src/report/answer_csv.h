#pragma once
// --answers --csv for a large record: the rows are formatted on threads
// and written in the order they came. A row takes from its run only what
// the start line set (its id, candidate and start), which no later line
// changes, so the run is read where it lies; the item is copied.
#include <memory>
#include <string>
#include <vector>

#include "report/ordered_pool.h"
#include "report/report_output.h"
#include "report/report_views.h"

namespace dozovu::report {

class AnswerCsv {
 public:
  AnswerCsv(Output& out, unsigned threads);

  void row(const RunSummary& run, const RecordLine& item);
  // Every row written (the header alone when there was none). Throws
  // OutputFailed.
  void finish();

 private:
  // Rows a job formats: a job keeps a copy of each row's line, and a few
  // jobs are out at once.
  static constexpr std::size_t kRows = 256;
  struct Job {
    std::vector<const RunSummary*> runs;
    std::vector<RecordLine> items;
    std::size_t count = 0;
    std::string text;
  };
  struct Formatter {
    TableRows<AnswerRow> rows{answerTable(), kInCsv};
    CsvRows csv;
  };
  static void format(Formatter& f, Job& job);
  void writeOldest();
  void header();

  Output& out_;
  bool headed_ = false;
  std::unique_ptr<Job> filling_;
  OrderedPool<Job, Formatter> pool_;
};

}  // namespace dozovu::report
