#pragma once
// Lines parsed on several threads while a pass goes on in order: the pass
// reads its input in chunks straight into a batch and hands the batch over;
// a thread splits it into lines and parses them, and the pass takes the
// batches back, in the order it handed them over. Splitting and parsing are
// most of a report's time, and one line's needs nothing of another's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/ordered_pool.h"
#include "report/record_line.h"

namespace dozovu::report {

struct LineBatch {
  // Bytes of whole lines a batch is handed over with (it may hold more: a
  // long line is never split).
  static constexpr std::size_t kBytes = std::size_t{128} << 10;
  // And at most this many line ends (a batch keeps a parsed line for each:
  // short lines must not make it large). Real lines are ten times longer.
  static constexpr std::size_t kLines = 2048;

  // The input's bytes, whole lines only (the last without its line end at
  // the end of the input), followed by kLinePadding readable bytes.
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
  // A line too long to read came just before these bytes (skipped unread,
  // its bytes not kept).
  bool leadingOverlong = false;
  // How far the input had been read when the batch was handed over.
  std::uint64_t through = 0;

  // Set by the thread: the lines, blank ones left out.
  struct Entry {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint64_t number = 0;   // the line's number in the batch, from 1
    bool overlong = false;      // a line too long to read, not kept
    bool parsed = false;        // `line` holds it; else `problem` says why not
    std::uint64_t hash = 0;     // of the text, for the run's ledger
    std::uint64_t runHash = 0;  // of the run id read, for finding its run
    // An earlier entry of the batch whose line names the same run (lines
    // of a run mostly come together), or -1: its run need not be looked up
    // again, nor this line's id read where it was parsed.
    std::int32_t sameRunAs = -1;
  };
  std::vector<Entry> entries;
  std::vector<RecordLine> lines;
  std::vector<LineProblem> problems;
  std::uint64_t lineCount = 0;  // lines in it, blank and overlong ones too

  void clear() {
    size = 0;
    leadingOverlong = false;
    entries.clear();
    lineCount = 0;
  }
  // Room for `more` bytes after `size` (and the padding after them).
  void reserve(std::size_t more);
  void append(const char* from, std::size_t n);
  std::string_view text(const Entry& e) const { return {data.get() + e.start, e.length}; }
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

  // Batches handed over by a thread of the pass's own (the reader) while the
  // pass takes them back: see OrderedPool's submitWhenRoom, close, abandon,
  // reopen and nextFed.
  bool submitWhenRoom(std::unique_ptr<LineBatch> batch);
  void close() { pool_.close(); }
  void abandon() { pool_.abandon(); }
  void reopen() { pool_.reopen(); }
  std::unique_ptr<LineBatch> nextFed() { return pool_.nextFed(); }

  // The threads for this machine: one fewer than its cores, at most 4.
  static unsigned threadsHere();
  // For a pass over `bytes` (0: not known): for a large record up to 8, a
  // pass being as fast as its lines are parsed; each thread keeps about a
  // megabyte of batches.
  static constexpr std::uint64_t kLargeBytes = std::uint64_t{64} << 20;
  static unsigned threadsFor(std::uint64_t bytes);

  // A batch's bytes split into lines and each parsed (on a thread).
  static void parse(LineParser& parser, LineBatch& batch);

 private:
  OrderedPool<LineBatch, LineParser> pool_;
};

}  // namespace dozovu::report
