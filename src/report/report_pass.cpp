/*
 * Keeps what the views need from a single reading of the records and hands it over when the runs
 * are fully known. EveryRun gets the lines through take(), passes answers on or holds them, and
 * writes times to a temporary file; finish() and then addTimes() serve what had to wait.
 * AnswerSpill does the same for whole answer rows, with replay() after the pass. The temporary
 * files are raw bytes without any description, so reading must follow the writing field by field,
 * in the same order and sizes.
 */
#include "report/report_pass.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "report/report_text.h"

namespace dozovu::report {

std::vector<const RunSummary*> allRuns(const RunStore& store) {
  // The pointers lead into the store's own summaries, so the list must not outlive the store.
  std::vector<const RunSummary*> runs;
  runs.reserve(store.runs().size());
  for (const RunSummary& r : store.runs()) runs.push_back(&r);
  return runs;
}

void sayAfterPass(Messages& msg, const RecordReader& reader,
                  const std::vector<const RunSummary*>& runs) {
  if (reader.repeats() > 0) {
    msg.say("preskoceno opakovanych radku: " +
            integerText(static_cast<std::int64_t>(reader.repeats())) +
            " (tentyz beh a poradi radku, u formatu 1 shodny radek).");
  }
  for (const RunSummary* run : runs) {
    // A run gets at most one message, the first that fits: with both a gap and no start line, only
    // the gap is said, as it carries the count.
    if (run->gap) {
      msg.say("beh " + runShown(run->id) + ": v cislovani jeho radku chybi " +
              integerText(run->missing) + ", zaznam je neuplny.");
    } else if (!run->hasStart && !run->damaged) {
      msg.say("beh " + runShown(run->id) + ": chybi jeho uvodni radek, zaznam je neuplny.");
    } else if (run->lost && run->damaged) {
      msg.say("beh " + runShown(run->id) +
              ": pri slouceni zaznamu mu chybel poskozeny radek, zaznam je neuplny.");
    }
  }
}

bool sayIfNothingRead(Messages& msg, const RecordReader& reader) {
  if (reader.linesRead() > 0 || reader.repeats() > 0 || reader.linesPassed() > 0) return true;
  msg.say(reader.linesDamaged() > 0 ? "v zaznamu neni zadny citelny radek."
                                    : "zaznam je prazdny: neni v nem zadny radek.");
  return false;
}

namespace {

[[noreturn]] void spillFailed() {
  throw SpillFailed{std::string("docasny soubor prehledu nelze zapsat: ") + std::strerror(errno)};
}

// A line's time, as the statistics keep it.
struct Tenths {
  // An item line's record is written whole by take() and read back whole by addTimes(), padding
  // included; the file is only for this process.
  std::uint32_t order;
  std::uint16_t tenths;
  std::uint8_t item;
};

}  // namespace

SpillFile::~SpillFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void SpillFile::put(const void* data, std::size_t n) {
  // The file is made at the first put(), so a view without rows creates none and rewind() returns
  // false. Once fdopen() succeeds the stream owns the descriptor; until then it must be closed
  // here.
  if (file_ == nullptr) {
    std::string why;
    int fd = temporaryFile(why);
    if (fd < 0) throw SpillFailed{why};
    file_ = ::fdopen(fd, "w+b");
    if (file_ == nullptr) {
      ::close(fd);
      spillFailed();
    }
  }
  if (n > 0 && std::fwrite(data, 1, n, file_) != n) spillFailed();
}

bool SpillFile::rewind() {
  if (file_ == nullptr) return false;
  // A stream needs a flush or a seek between writing and reading. The flush also brings out a full
  // disk here, before any row is read back.
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) spillFailed();
  return true;
}

void SpillFile::get(void* data, std::size_t n) {
  if (n > 0 && std::fread(data, 1, n, file_) != n) spillFailed();
}

void EveryRun::take(RunSummary& run, const RecordLine& line) {
  if (line.kind == Kind::kItem) {
    if (times_) {
      // Checked when read: 0 to 25000 tenths.
      Tenths t{run.order, static_cast<std::uint16_t>(std::lround(line.seconds * 10)),
               static_cast<std::uint8_t>(line.item)};
      // 12.3 seconds is stored as 123. The file holds no count of its own, so timed_ must grow
      // with each record.
      tenths_.put(&t, sizeof t);
      ++timed_;
    }
    // Comes after the time is stored, because times may be wanted when no row function is given.
    if (!row_) return;
    if (run.hasStart) {
      row_(run, line);
    } else {
      held_[run.order].push_back(line);
    }
  } else if (line.kind == Kind::kStart && row_) {
    // The held answers go out in the order they were read. Erasing them leaves for finish() only
    // runs whose start line never came, and keeps a row from being given twice.
    auto held = held_.find(run.order);
    if (held == held_.end()) return;
    for (const RecordLine& item : held->second) row_(run, item);
    held_.erase(held);
  }
}

// The map has no dependable order, so the runs are sorted by their place in the store: 7, 2, 5 go
// out as 2, 5, 7. Without a row function nothing was held, so the empty row_ is not called.
void EveryRun::finish() {
  std::vector<std::uint32_t> orders;
  orders.reserve(held_.size());
  for (const auto& [order, lines] : held_) orders.push_back(order);
  std::sort(orders.begin(), orders.end());
  for (std::uint32_t order : orders) {
    const RunSummary& run = store_.runs()[order];
    for (const RecordLine& item : held_[order]) row_(run, item);
  }
  held_.clear();
}

void EveryRun::addTimes(ItemStatistics& stats) {
  if (!tenths_.rewind()) return;
  for (std::uint64_t n = 0; n < timed_; ++n) {
    // Read even when the run is not used, since the next record begins where this one ends.
    Tenths t{};
    tenths_.get(&t, sizeof t);
    if (store_.runs().at(t.order).inStatistics) stats.addTenths(t.item, t.tenths);
  }
}

namespace {

template <typename T>
void putValue(SpillFile& f, T value) {
  f.put(&value, sizeof value);
}
void putText(SpillFile& f, const std::string& text) {
  // The length goes first because the text may hold any byte: "ano" takes 4 + 3 bytes.
  putValue(f, static_cast<std::uint32_t>(text.size()));
  f.put(text.data(), text.size());
}
template <typename T>
T getValue(SpillFile& f) {
  T value{};
  f.get(&value, sizeof value);
  return value;
}
void getText(SpillFile& f, std::string& text) {
  text.resize(getValue<std::uint32_t>(f));
  f.get(text.data(), text.size());
}

}  // namespace

// The layout here and in replay() must change together. The number of picks is written before the
// picks, as it tells the reader how many follow.
void AnswerSpill::add(const RunSummary& run, const RecordLine& item) {
  putValue(file_, run.order);
  putValue(file_, static_cast<std::uint8_t>(item.item));
  putValue(file_, static_cast<std::uint8_t>(item.group));
  putValue(file_, static_cast<std::uint8_t>(item.pickCount));
  // Two flags in one byte: bit 0 for correct, bit 1 for hasAt, so 3 means both.
  putValue(file_, static_cast<std::uint8_t>((item.correct ? 1 : 0) | (item.hasAt ? 2 : 0)));
  putValue(file_, item.seconds);
  putValue(file_, item.at);
  for (int i = 0; i < item.pickCount; ++i) {
    const Pick& p = item.picks[static_cast<std::size_t>(i)];
    putValue(file_, static_cast<std::uint8_t>(p.entry));
    putText(file_, p.text);
  }
  // Typed text is stored only for an answer without picks; replay() makes the same choice from
  // pickCount.
  if (item.pickCount == 0) putText(file_, item.typed);
  ++rows_;
}

void AnswerSpill::replay(const RunStore& store, const EveryRun::Row& row) {
  if (!file_.rewind()) return;
  // One line serves all rows, so typed, when there are picks, and picks past pickCount may still
  // hold an earlier row's text. The row function must go by pickCount and copy what it keeps.
  RecordLine item;
  item.kind = Kind::kItem;
  for (std::uint64_t n = 0; n < rows_; ++n) {
    auto order = getValue<std::uint32_t>(file_);
    item.item = getValue<std::uint8_t>(file_);
    item.group = getValue<std::uint8_t>(file_);
    item.pickCount = getValue<std::uint8_t>(file_);
    auto flags = getValue<std::uint8_t>(file_);
    item.correct = (flags & 1) != 0;
    item.hasAt = (flags & 2) != 0;
    item.seconds = getValue<double>(file_);
    item.at = getValue<double>(file_);
    for (int i = 0; i < item.pickCount; ++i) {
      Pick& p = item.picks[static_cast<std::size_t>(i)];
      p.entry = getValue<std::uint8_t>(file_);
      getText(file_, p.text);
    }
    if (item.pickCount == 0) getText(file_, item.typed);
    // The run is looked up now, not when the row was added, so the row sees its summary as the
    // whole pass left it.
    row(store.runs().at(order), item);
  }
}

}  // namespace dozovu::report
