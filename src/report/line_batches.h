#pragma once
// Lines parsed on several threads while a pass goes on in order: the pass
// hands over batches of lines as it reads them and takes them back parsed,
// in the order it handed them over. Parsing is most of a report's time, and
// one line's parse needs nothing of another's.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "report/record_line.h"

namespace dozovu::report {

struct LineBatch {
  static constexpr std::size_t kLines = 1024;

  // The lines back to back, each followed by at least the parser's padding
  // (the next lines, and padding after the last).
  std::string bytes;
  struct Entry {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint64_t number = 0;   // the line's number in its input
    bool overlong = false;      // a line too long to read, not kept
    bool parsed = false;        // `line` holds it; else `problem` says why not
    std::uint64_t hash = 0;     // of the text, for the run's ledger
    std::uint64_t runHash = 0;  // of the run id read, for finding its run
  };
  std::vector<Entry> entries;
  std::vector<RecordLine> lines;
  std::vector<LineProblem> problems;

  void clear() {
    bytes.clear();
    entries.clear();
  }
  void add(std::string_view text, std::uint64_t number) {
    entries.push_back({static_cast<std::uint32_t>(bytes.size()),
                       static_cast<std::uint32_t>(text.size()), number, false, false});
    bytes.append(text);
    bytes.push_back('\n');
  }
  void addOverlong(std::uint64_t number) { entries.push_back({0, 0, number, true, false}); }
  bool full() const { return entries.size() >= kLines; }
  std::string_view text(const Entry& e) const { return {bytes.data() + e.start, e.length}; }
};

class BatchParser {
 public:
  // `threads` parsing threads (at least 1).
  explicit BatchParser(unsigned threads);
  ~BatchParser();
  BatchParser(const BatchParser&) = delete;
  BatchParser& operator=(const BatchParser&) = delete;

  // A batch to fill (an empty one, its buffers kept from earlier use).
  std::unique_ptr<LineBatch> empty();
  void submit(std::unique_ptr<LineBatch> batch);
  // Whether as many batches are out as may be (take one back first).
  bool busy() const { return out_ >= limit_; }
  bool any() const { return out_ > 0; }
  // The oldest batch handed over, once parsed; back with `empty` after use.
  std::unique_ptr<LineBatch> next();
  void recycle(std::unique_ptr<LineBatch> batch);

  // The threads for this machine: one fewer than its cores, at most 8.
  static unsigned threadsHere();

 private:
  struct Job {
    std::unique_ptr<LineBatch> batch;
    bool done = false;
  };
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;              // a job for the threads, or the end
  std::condition_variable done_;              // a job parsed
  std::deque<std::shared_ptr<Job>> jobs_;     // in order handed over
  std::deque<std::shared_ptr<Job>> pending_;  // not yet taken by a thread
  std::vector<std::unique_ptr<LineBatch>> spare_;
  std::vector<std::thread> threads_;
  std::size_t out_ = 0;
  std::size_t limit_;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace dozovu::report
