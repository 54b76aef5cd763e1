#pragma once
// --answers --csv for a large record: the rows are formatted on threads
// and written in the order they came. A row takes from its run only what
// the start line set (its id, candidate and start), which no later line
// changes, so the run is read where it lies; the item is copied.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "report/report_output.h"
#include "report/report_views.h"

namespace dozovu::report {

class AnswerCsv {
 public:
  AnswerCsv(Output& out, unsigned threads);
  ~AnswerCsv();
  AnswerCsv(const AnswerCsv&) = delete;
  AnswerCsv& operator=(const AnswerCsv&) = delete;

  void row(const RunSummary& run, const RecordLine& item);
  // Every row written (the header alone when there was none). Throws
  // OutputFailed.
  void finish();

 private:
  static constexpr std::size_t kRows = 1024;
  struct Job {
    std::vector<const RunSummary*> runs;
    std::vector<RecordLine> items;
    std::size_t count = 0;
    std::string text;
    bool done = false;
  };
  void submit();
  void writeOldest();
  void work();

  Output& out_;
  bool headed_ = false;
  std::unique_ptr<Job> filling_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<Job>> jobs_;     // in order
  std::deque<std::shared_ptr<Job>> pending_;  // not yet taken
  std::vector<std::unique_ptr<Job>> spare_;
  std::vector<std::thread> threads_;
  std::size_t limit_;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace dozovu::report
