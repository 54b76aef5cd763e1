#pragma once
// What a report keeps of each run: a summary of its lines, and what it takes
// to know a line seen twice. Memory grows with the runs, not with the lines:
// a few hundred bytes a run, one byte a line of its numbering.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/record_line.h"

namespace dozovu::report {

// The 80 items as bits (bit n-1 for item n).
struct ItemSet {
  std::array<std::uint64_t, 2> bits{};
  bool has(int item) const {
    auto i = static_cast<unsigned>(item - 1);
    return ((bits[i / 64] >> (i % 64)) & 1U) != 0;
  }
  void add(int item) {
    auto i = static_cast<unsigned>(item - 1);
    bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  int count() const;
  int countIn(int firstItem, int lastItem) const;
};

// Which lines of a run have been taken: a repeat is the same (run, seq) in
// format 2, an equal line in format 1. Each line leaves a one-byte
// fingerprint of its text where its number (or, in format 1, its kind and
// item) says; a repeat whose fingerprint differs is a conflict, and the
// first line read stays. (A conflict whose fingerprint happens to match
// counts as a repeat: the first line stays all the same.) Format 1 pause
// lines, which have no place of their own, keep a whole hash.
class LineLedger {
 public:
  enum class Taken : std::uint8_t { kNew, kRepeat, kConflict };
  Taken take(const RecordLine& line, std::uint64_t hash);
  void clear();

  std::uint32_t maxSeq() const { return maxSeq_; }
  std::uint32_t seqCount() const { return seqCount_; }

 private:
  static constexpr std::size_t kInline = 96;
  struct Extra {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> slots;  // by number, beyond kInline
    std::vector<std::uint64_t> hashes;                          // format 1 pauses and countdowns
  };
  std::uint8_t* slot(std::uint32_t index);

  std::array<std::uint8_t, kInline> slots_{};
  std::unique_ptr<Extra> extra_;
  std::uint32_t maxSeq_ = 0;
  std::uint32_t seqCount_ = 0;
  std::int8_t numbered_ = -1;  // whether the run's lines carry seq; -1 before the first
  bool seenStart_ = false;
  bool seenEnd_ = false;
  ItemSet seenItems_;
};

struct RunSummary {
  std::string_view id;
  std::uint32_t order = 0;  // in the order runs first appear

  // The start line.
  bool hasStart = false;
  std::uint8_t format = 0;
  bool hasCandidate = false;
  bool hasLocal = false;
  bool rehearsal = false;  // format 3: a rehearsal, not a test
  std::string_view candidate;
  std::uint32_t station = 0;  // interned; 0 for none
  std::uint32_t version = 0;  // interned texts; 0 for none
  std::uint32_t host = 0;
  std::uint32_t term = 0;
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  Timestamp started;
  Timestamp local;

  // The end line.
  bool hasEnd = false;
  record::Ending how = record::Ending::kFinished;
  bool hasScore = false;
  bool hasBand = false;
  bool hasCounts = false;
  bool hasEnded = false;
  std::uint8_t score = 0;
  std::uint8_t band = 0;
  std::uint8_t answered = 0;
  std::uint32_t rating = 0;  // interned
  std::uint32_t pauses = 0;
  double pausedSeconds = 0;  // (the percentage is the score's: checked when read)
  double testSeconds = 0;
  Timestamp ended;
  std::uint32_t endSeq = 0;  // format 2: the end line's number, the run's last

  // The other lines, as read.
  std::uint8_t itemLines = 0;
  std::uint8_t rightLines = 0;
  std::uint32_t pauseLines = 0;
  double pauseLineSeconds = 0;
  ItemSet reached;
  ItemSet right;

  // When a class server received its first and its last line (format 3).
  // Their place in the store (RunStore::received), 0 for none: most runs
  // have none, and a run's summary stays small.
  std::uint32_t received = 0;
  bool hasReceived() const { return received != 0; }
  // The input (its index + 1) it last had a line in, while a pass reads.
  std::uint32_t lastInput = 0;

  // Why the run may not be taken at its word.
  bool damaged = false;       // a line of it could not be read (a torn line, say)
  bool gap = false;           // its numbering has holes
  bool conflict = false;      // two different lines in one place
  std::uint32_t missing = 0;  // lines missing from its numbering
  bool lost = false;          // a merged record says it lost a damaged line
  bool inStatistics = false;  // set by the item statistics
  // Set for the views (view_choice.h).
  bool outOfView = false;  // left out by a filter or --first
  std::uint16_t take = 0;  // its number among its candidate's runs, by start; 0: the only one
  const class Norms* norms = nullptr;  // with --norms: the reference it is rated against

  LineLedger ledger;

  // The record holds the whole run: a start line, every line of its
  // numbering, none damaged.
  bool complete() const { return hasStart && !damaged && !gap; }
  // Score, band and rating are results only of a complete run; a quit at
  // the menu has no score, and only a test that ended as a test a band.
  bool scoreShown() const {
    return complete() && hasEnd && hasScore && how != record::Ending::kQuit;
  }
  bool ratedShown() const { return scoreShown() && record::isRated(how); }
  // The highest item it has a line of; 0 for none.
  int lastItem() const;
  // From the end line when it counts them (format 2), else from the lines.
  int answeredShown() const { return hasEnd && hasCounts ? answered : itemLines; }
  std::uint32_t pausesShown() const { return hasEnd && hasCounts ? pauses : pauseLines; }
  double pausedSecondsShown() const {
    return hasEnd && hasCounts ? pausedSeconds : pauseLineSeconds;
  }
};

class RunStore {
 public:
  RunStore() = default;
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  RunSummary& runFor(std::string_view id);
  // The same, `hash` being std::hash of `id` (found on another thread).
  RunSummary& runFor(std::string_view id, std::size_t hash);
  RunSummary* find(std::string_view id);
  // Puts what `line` says into its run's summary (a line new to its run).
  void absorb(RunSummary& run, const RecordLine& line);
  // Every run's ledger emptied, to take the same lines again.
  void clearLedgers();
  // At the end of the first pass: the holes in each run's numbering. A
  // damaged line does not make a run incomplete when the run is whole by
  // its numbering, from its start to its end line (a torn copy of a line
  // read whole from another file).
  void settle();

  std::deque<RunSummary>& runs() { return runs_; }
  const std::deque<RunSummary>& runs() const { return runs_; }
  // An interned text; "" for 0.
  const std::string& text(std::uint32_t index) const { return texts_[index]; }
  // When a class server received the first and the last line of a run
  // that has them (hasReceived).
  Timestamp firstReceived(const RunSummary& run) const {
    return receivedAt(received_.at(run.received).first);
  }
  Timestamp lastReceived(const RunSummary& run) const {
    return receivedAt(received_.at(run.received).second);
  }

 private:
  std::string_view keep(std::string_view text);
  std::uint32_t intern(std::string_view text);

  static Timestamp receivedAt(std::int64_t ms) {
    Timestamp t = Timestamp::utcAt(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    t.millis = static_cast<std::int16_t>(ms - t.wall * 1000);
    return t;
  }

  std::deque<RunSummary> runs_;
  // Milliseconds since 1970 of the first and the last receipt, by the runs'
  // `received` (the first place unused).
  std::vector<std::pair<std::int64_t, std::int64_t>> received_{{0, 0}};
  // The runs by id: open addressing over a power of two of slots, each a
  // run's order + 1 (0: free); 8 bytes a run where a hash map's nodes take
  // about 56.
  std::vector<std::uint32_t> byId_;
  std::uint32_t* slotFor(std::string_view id, std::size_t hash);
  std::deque<std::string> texts_{std::string()};  // never moved: textIndex_ views them
  std::unordered_map<std::string_view, std::uint32_t> textIndex_;
  // Run ids and candidates, back to back in blocks that never move.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockUsed_ = 0;
  std::size_t blockSize_ = 0;
  std::vector<std::unique_ptr<char[]>> large_;  // one each for long texts
};

}  // namespace dozovu::report
