/*
 * Gathers record lines into one summary per run and recognises lines already taken. A line's run
 * is found by id with runFor, its ledger's take says whether the line is new, and absorb adds it
 * to the summary without asking the ledger, so a repeat passed to absorb would count twice. settle
 * comes after the lines of the first pass and before clearLedgers, since it reads the totals that
 * clearing sets to zero. Ids and candidates are views into memory the store owns, so a summary
 * must not outlive its store.
 */
#include "report/run_store.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace dozovu::report {

int ItemSet::count() const {
  return std::popcount(bits[0]) + std::popcount(bits[1]);
}

int RunSummary::lastItem() const {
  // The zeros above the highest set bit give the item: item 70 is bit 5 of the second word, with
  // 58 zeros above it, and 128 - 58 = 70.
  if (reached.bits[1] != 0) return 128 - std::countl_zero(reached.bits[1]);
  if (reached.bits[0] != 0) return 64 - std::countl_zero(reached.bits[0]);
  return 0;
}

// Both ends are included. They must lie within 1 to 128, the items two words can hold.
int ItemSet::countIn(int firstItem, int lastItem) const {
  int n = 0;
  for (int i = firstItem; i <= lastItem; ++i) n += has(i) ? 1 : 0;
  return n;
}

// The pointer is good only until the next call: a new number beyond the inline places is inserted
// into a sorted vector, which may move its elements.
std::uint8_t* LineLedger::slot(std::uint32_t index) {
  if (index < kInline) return &slots_[index];
  if (!extra_) extra_ = std::make_unique<Extra>();
  auto& slots = extra_->slots;
  auto at = std::lower_bound(slots.begin(), slots.end(), index,
                             [](const auto& s, std::uint32_t i) { return s.first < i; });
  if (at == slots.end() || at->first != index) at = slots.insert(at, {index, 0});
  return &at->second;
}

LineLedger::Taken LineLedger::take(const RecordLine& line, std::uint64_t hash) {
  // A merge's note has no place among the run's lines: each one is taken.
  if (line.kind == Kind::kLost) return Taken::kNew;
  // The top byte of the hash stands for the line. Since 0 becomes 1, hashes whose top bytes are 0
  // and 1 share a fingerprint.
  auto fingerprint = static_cast<std::uint8_t>(hash >> 56);
  if (fingerprint == 0) fingerprint = 1;  // 0 marks a free place
  auto numbered = static_cast<std::int8_t>(line.hasSeq ? 1 : 0);
  // The first line to get this far settles it for the run, until clear().
  if (numbered_ < 0) numbered_ = numbered;
  // A run's lines either all carry their number or none does.
  if (numbered_ != numbered) return Taken::kConflict;

  // A run has one start, one end and one line per item.
  auto single = [&] {
    switch (line.kind) {
      case Kind::kStart:
        return !seenStart_;
      case Kind::kEnd:
        return !seenEnd_;
      case Kind::kItem:
        return !seenItems_.has(line.item);
      case Kind::kCountdown:
      case Kind::kPause:
      case Kind::kLost:
        break;
    }
    // Pauses and countdowns may come more than once under different numbers.
    return true;
  };
  auto mark = [&] {
    if (line.kind == Kind::kStart) seenStart_ = true;
    if (line.kind == Kind::kEnd) seenEnd_ = true;
    if (line.kind == Kind::kItem) seenItems_.add(line.item);
  };

  if (numbered != 0) {
    std::uint8_t* s = slot(line.seq);
    // A number already taken is answered here, before the counts change, so seqCount_ counts
    // distinct numbers.
    if (*s != 0) return *s == fingerprint ? Taken::kRepeat : Taken::kConflict;
    *s = fingerprint;
    // The number counts even when single() then refuses the line: a second end line under a fresh
    // number is a conflict, but leaves no hole in the numbering.
    ++seqCount_;
    maxSeq_ = std::max(maxSeq_, line.seq);
    if (!single()) return Taken::kConflict;
    mark();
    return Taken::kNew;
  }
  if (line.kind == Kind::kPause || line.kind == Kind::kCountdown) {
    if (!extra_) extra_ = std::make_unique<Extra>();
    auto& hashes = extra_->hashes;
    // Equal hashes mean a repeat here, so two pauses of one run with the same hash count once.
    if (std::find(hashes.begin(), hashes.end(), hash) != hashes.end()) return Taken::kRepeat;
    hashes.push_back(hash);
    return Taken::kNew;
  }
  // Format 1: the place of a line is its kind (and item).
  std::uint32_t place = line.kind == Kind::kStart ? 0 : line.kind == Kind::kEnd ? 81 : line.item;
  // Start, items and end take places 0, 1 to 80 and 81, all within the inline array. maxSeq_ and
  // seqCount_ stay 0 on this path, so settle() finds no gap in an unnumbered run.
  std::uint8_t* s = slot(place);
  if (*s != 0) return *s == fingerprint ? Taken::kRepeat : Taken::kConflict;
  *s = fingerprint;
  mark();
  return Taken::kNew;
}

void LineLedger::clear() {
  slots_.fill(0);
  extra_.reset();
  maxSeq_ = 0;
  seqCount_ = 0;
  numbered_ = -1;
  seenStart_ = false;
  seenEnd_ = false;
  seenItems_ = ItemSet{};
}

std::string_view RunStore::keep(std::string_view text) {
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  // Texts over 16 KiB get an array of their own, so starting a new block leaves less than 16 KiB
  // of the old one unused.
  if (text.size() > kBlock / 4) {
    large_.emplace_back(new char[text.size()]);
    std::memcpy(large_.back().get(), text.data(), text.size());
    return {large_.back().get(), text.size()};
  }
  // Earlier blocks stay where they are, so the views already handed out remain valid.
  if (blocks_.empty() || blockUsed_ + text.size() > blockSize_) {
    blocks_.emplace_back(new char[kBlock]);
    blockUsed_ = 0;
    blockSize_ = kBlock;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, text.data(), text.size());
  blockUsed_ += text.size();
  return {at, text.size()};
}

std::uint32_t RunStore::intern(std::string_view text) {
  auto it = textIndex_.find(text);
  if (it != textIndex_.end()) return it->second;
  texts_.emplace_back(text);
  auto index = static_cast<std::uint32_t>(texts_.size() - 1);
  // The key must view the stored string, not the argument, whose characters may be gone after the
  // call.
  textIndex_.emplace(texts_.back(), index);
  return index;
}

// Gives the slot of `id`, or the free one where it belongs. The table must not be empty, its size
// must be a power of two for the mask to work, and a free slot must exist for the search to end.
// With 1024 slots, hash 2050 starts at slot 2 and goes on to 3, 4 and so forth.
std::uint32_t* RunStore::slotFor(std::string_view id, std::size_t hash) {
  std::size_t mask = byId_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    std::uint32_t& slot = byId_[at];
    if (slot == 0 || runs_[slot - 1].id == id) return &slot;
  }
}

RunSummary& RunStore::runFor(std::string_view id) {
  return runFor(id, std::hash<std::string_view>{}(id));
}

// The reference stays valid as more runs are added, because the deque grows only at its end.
RunSummary& RunStore::runFor(std::string_view id, std::size_t hash) {
  if (byId_.empty()) byId_.assign(1024, 0);
  std::uint32_t* slot = slotFor(id, hash);
  if (*slot != 0) return runs_[*slot - 1];
  RunSummary& run = runs_.emplace_back();
  run.id = keep(id);
  run.order = static_cast<std::uint32_t>(runs_.size() - 1);
  *slot = run.order + 1;
  // The 513th run makes 1026 > 1024 and doubles the table to 2048 slots. `slot` points into the
  // old table and must not be used after this.
  if (runs_.size() * 2 > byId_.size()) {
    // At most half full: the slots again, twice as many.
    byId_.assign(byId_.size() * 2, 0);
    for (const RunSummary& r : runs_)
      *slotFor(r.id, std::hash<std::string_view>{}(r.id)) = r.order + 1;
  }
  return run;
}

// Looks only, and never adds a run; null when the id is unknown.
RunSummary* RunStore::find(std::string_view id) {
  if (byId_.empty()) return nullptr;
  std::uint32_t slot = *slotFor(id, std::hash<std::string_view>{}(id));
  return slot == 0 ? nullptr : &runs_[slot - 1];
}

void RunStore::absorb(RunSummary& run, const RecordLine& line) {
  if (line.hasReceived) {
    std::int64_t ms =
        line.received.utcSeconds() * 1000 + (line.received.millis > 0 ? line.received.millis : 0);
    // Place 0 is taken from the start, so the first receipt of a run gets at least 1 and 0 can go
    // on meaning none.
    if (run.received == 0) {
      run.received = static_cast<std::uint32_t>(received_.size());
      received_.emplace_back(ms, ms);
    }
    auto& [first, last] = received_[run.received];
    // Lines may come in any order of time, so both ends are compared for each.
    first = std::min(first, ms);
    last = std::max(last, ms);
  }
  switch (line.kind) {
    case Kind::kStart:
      run.hasStart = true;
      run.format = static_cast<std::uint8_t>(line.format);
      run.hasCandidate = line.hasCandidate;
      run.candidate = line.hasCandidate ? keep(line.candidate) : std::string_view();
      run.version = intern(line.version);
      run.host = line.hasHost ? intern(line.host) : 0;
      run.station = line.hasStation ? intern(line.station) : 0;
      run.rehearsal = line.rehearsal;
      run.term = line.hasTerm ? intern(line.term) : 0;
      // Held at the largest 16-bit number, as 65536 would otherwise wrap to 0.
      run.columns = static_cast<std::uint16_t>(std::min(line.columns, 65535));
      run.rows = static_cast<std::uint16_t>(std::min(line.rows, 65535));
      run.started = line.started;
      run.hasLocal = line.hasLocal;
      run.local = line.local;
      break;
    case Kind::kLost:
      // As a damaged line of the run does: incomplete unless whole by its
      // numbering (a copy read whole from another file).
      run.lost = true;
      // settle() may take back `damaged`, but `lost` stays.
      run.damaged = true;
      break;
    case Kind::kCountdown:
      break;
    case Kind::kItem:
      ++run.itemLines;
      run.reached.add(line.item);
      if (line.correct) {
        ++run.rightLines;
        run.right.add(line.item);
      }
      break;
    case Kind::kPause:
      ++run.pauseLines;
      // Each pause is finite; so many long ones stand at the largest number.
      run.pauseLineSeconds =
          std::min(run.pauseLineSeconds + line.seconds, std::numeric_limits<double>::max());
      break;
    case Kind::kEnd:
      run.hasEnd = true;
      run.how = line.how;
      run.hasScore = line.hasScore;
      run.score = static_cast<std::uint8_t>(line.score);
      run.hasBand = line.hasBand;
      run.band = static_cast<std::uint8_t>(line.band);
      run.rating = line.hasRating ? intern(line.rating) : 0;
      run.hasCounts = line.hasCounts;
      run.answered = static_cast<std::uint8_t>(line.answered);
      run.pauses = static_cast<std::uint32_t>(line.pauses);
      run.pausedSeconds = line.pausedSeconds;
      run.testSeconds = line.testSeconds;
      run.hasEnded = line.hasEnded;
      run.ended = line.ended;
      // 0 keeps settle() from judging a run whole by numbers its end line does not carry.
      run.endSeq = line.hasSeq ? line.seq : 0;
      break;
  }
}

// Only the ledgers are emptied. The summaries keep their figures, so absorbing the same lines
// again would add to the counts a second time.
void RunStore::clearLedgers() {
  for (RunSummary& run : runs_) run.ledger.clear();
}

void RunStore::settle() {
  for (RunSummary& run : runs_) {
    run.missing = run.ledger.maxSeq() - run.ledger.seqCount();
    run.gap = run.missing > 0;
    // The end line must also carry the highest number: a line numbered after it leaves `damaged`
    // as it was.
    bool wholeByNumbers = run.hasStart && run.hasEnd && run.endSeq > 0 && !run.gap &&
                          run.ledger.maxSeq() == run.endSeq;
    if (wholeByNumbers) run.damaged = false;
  }
}

}  // namespace dozovu::report
