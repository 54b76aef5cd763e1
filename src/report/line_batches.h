#pragma once
// Lines parsed on several threads while a pass goes on in order: the pass
// hands over batches of lines as it reads them and takes them back parsed,
// in the order it handed them over. Parsing is most of a report's time, and
// one line's parse needs nothing of another's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/ordered_pool.h"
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

// Batches parsed on threads, taken back in order.
class BatchParser {
 public:
  // `threads` parsing threads (at least 1).
  explicit BatchParser(unsigned threads);

  // A batch to fill (an empty one, its buffers kept from earlier use).
  std::unique_ptr<LineBatch> empty();
  void submit(std::unique_ptr<LineBatch> batch);
  // Whether as many batches are out as may be (take one back first), or any.
  bool busy() { return pool_.busy(); }
  bool any() { return pool_.any(); }
  // The oldest batch handed over, once parsed; back with `recycle` after use.
  std::unique_ptr<LineBatch> next() { return pool_.next(); }
  void recycle(std::unique_ptr<LineBatch> batch) { pool_.recycle(std::move(batch)); }

  // The threads for this machine: one fewer than its cores, at most 4.
  static unsigned threadsHere();

 private:
  static void parse(LineParser& parser, LineBatch& batch);
  OrderedPool<LineBatch, LineParser> pool_;
};

}  // namespace dozovu::report
