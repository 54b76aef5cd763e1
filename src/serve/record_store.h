#pragma once
// The record as the class server keeps it: every posted line appended with
// the record's file rules (the lock, whole lines, fsync before the answer),
// each (run, seq) once, also across restarts and beside other processes
// appending to the same file, whose lines are read before each write.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "serve/line_check.h"
#include "serve/tokens.h"

namespace dozovu::serve {

// What the record holds of one run.
struct RunState {
  bool hasStart = false;
  std::optional<std::string> candidate;
  std::string started;
  std::uint32_t lines = 0;
  std::optional<int> lastItem;  // the last item line's item
  int answered = 0;             // item lines
  bool ended = false;
  std::string how;
  std::optional<int> score;
  std::string firstReceived;  // receipt times of lines this server stored
  std::string lastReceived;
  std::int64_t newsAtMs = 0;        // when a line of it last reached the server (steady clock)
  std::vector<std::uint64_t> seqs;  // one bit per seq held

  bool holds(std::uint32_t seq) const;
  // Adds a line; false when its seq was there already.
  bool absorb(const LineFacts& facts, std::int64_t nowMs);
};

struct RunSnapshot {
  std::string run;
  RunState state;
};

// A line of a post, checked.
struct PostedLine {
  std::string_view text;
  LineFacts facts;
};

struct StoreResult {
  enum class Outcome { kStored, kRefused, kFault };
  Outcome outcome = Outcome::kStored;
  std::string why;  // refused or fault: one clause in Czech
  std::size_t written = 0;
  std::size_t repeats = 0;
};

// The receipt time as the record writes it: "2026-12-31T09:00:04.123Z".
std::string receiptStamp();
// The line as stored: `line` (without its newline) with the receipt time
// added as its last field.
std::string withReceipt(std::string_view line, std::string_view stamp);

class RecordStore {
 public:
  // The two calls that meet the disk, replaceable by tests.
  struct Io {
    ssize_t (*write)(int, const void*, std::size_t);
    int (*fsync)(int);
  };
  static Io systemIo();

  // Opens (or creates, mode 0600) the record at `path` and reads it whole.
  // Null with `error` (one line in Czech) when it cannot be opened or read.
  static std::unique_ptr<RecordStore> open(const std::string& path, std::string& error,
                                           Io io = systemIo());
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Stores the lines of one post by `holder`: all of them, or none when one
  // may not be taken (refused: a run of another candidate, a start line
  // naming another candidate, a run whose start line is not held). Lines
  // held already are repeats, not written again. Returns once the new lines
  // are on disk (stored) or it is known they may not be (fault). Posts that
  // come at once share one write and one fsync.
  StoreResult store(const Holder& holder, const std::vector<PostedLine>& lines,
                    const std::string& stamp);

  // Whether `run` may be spoken of by `holder`: unknown to the record, or
  // of its candidate.
  bool mayTell(const std::string& run, const Holder& holder) const;
  std::vector<RunSnapshot> snapshot() const;
  const std::string& path() const { return path_; }

 private:
  struct Job {
    const Holder* holder;
    const std::vector<PostedLine>* lines;
    const std::string* stamp;
    StoreResult result;
    bool done = false;
  };
  RecordStore(int fd, std::string path, Io io) : fd_(fd), path_(std::move(path)), io_(io) {}
  // With the lock held: reads what was appended since the last read.
  bool catchUp(std::string& why);
  void runBatch(std::vector<Job*>& jobs);

  int fd_;
  std::string path_;
  Io io_;
  // The queue of posts waiting for the write under way.
  std::mutex queueMutex_;
  std::condition_variable queueMoved_;
  std::deque<Job*> queue_;
  bool leading_ = false;
  // The runs, as far as the file has been read.
  mutable std::shared_mutex indexMutex_;
  std::unordered_map<std::string, RunState> runs_;
  off_t readUpTo_ = 0;
  bool tornTail_ = false;  // the file ends in a line cut short
  // Lines whose write or fsync failed: in the file perhaps, on the disk
  // perhaps not; written again when they come again.
  std::set<std::pair<std::string, std::uint32_t>> unsure_;
};

}  // namespace dozovu::serve
