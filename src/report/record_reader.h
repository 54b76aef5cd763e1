#pragma once
// Passes over a report's inputs: every line read, checked, matched with the
// lines of its run seen before and handed on, and what is wrong with the
// record said on standard error, one line each.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/line_batches.h"
#include "report/raw_head.h"
#include "report/record_input.h"
#include "report/record_line.h"
#include "report/run_store.h"

namespace dozovu::report {

// Lines on standard error, "dozovu: " before each. Damaged lines are named
// up to a hundred; the rest are counted at the end. On a terminal, a report
// that reads for longer than a second shows how far it has read, on one
// line rewritten a few times a second and cleared at the end (and before
// any message); a file or a pipe gets none of it.
class Messages {
 public:
  static constexpr int kNamedDamaged = 100;

  explicit Messages(std::FILE* err);
  // The same with what a terminal and the clock (milliseconds) are given;
  // a null `err` says nothing.
  Messages(std::FILE* err, bool terminal, std::function<std::int64_t()> clockMs);
  // `text` is clean for the terminal already.
  void say(const std::string& text);
  void damaged(const std::string& text);
  // A line read whose own verdict the item tables contradict: named up to
  // a hundred, like damaged lines, the rest counted.
  void disagreed(const std::string& text);
  // How far the inputs have been read: `done` bytes of `total` (0: not
  // known, standard input).
  void progress(std::uint64_t done, std::uint64_t total);
  // The count of damaged lines not named, if any; the progress cleared.
  void finish();

 private:
  void clearProgress();
  std::FILE* err_;
  int damaged_ = 0;
  int disagreed_ = 0;
  bool finished_ = false;
  bool terminal_ = false;
  std::function<std::int64_t()> clockMs_;
  bool shown_ = false;      // a progress line is on the terminal
  std::int64_t start_ = 0;  // ms, monotonic
  std::int64_t lastShown_ = 0;
};

// A run id for messages.
std::string runShown(std::string_view id);

// What a pass hands its lines to.
class LineSink {
 public:
  LineSink() = default;
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;
  virtual ~LineSink() = default;

  // Whether every line is wanted (onlyLinesWith empty, wants always true):
  // the lines are then parsed on several threads.
  virtual bool readsEveryLine() const { return false; }
  // Lines that hold neither this text nor a backslash cannot be of use, and
  // are skipped unread (none when empty): a run id or a candidate id that
  // is all a sink looks for.
  virtual std::string_view onlyLinesWith() const { return {}; }
  // Before a line is parsed, from its front alone (`head` null when the line
  // does not begin in the writer's key order): false skips it unread.
  virtual bool wants(const RawHead* /*head*/, std::string_view /*text*/) { return true; }
  // A line read, before it is matched with its run: false passes it by.
  virtual bool accepts(const RecordLine& /*line*/) { return true; }
  // A line new to its run (in the first pass already in its summary).
  virtual void take(RunSummary& /*run*/, const RecordLine& /*line*/) {}
  // The same line's text, just before take(), and where it begins in its
  // input: kUnknownOffset for a pass that read on threads (readsEveryLine).
  static constexpr std::uint64_t kUnknownOffset = ~std::uint64_t{0};
  virtual void kept(const RunSummary& /*run*/, const RecordLine& /*line*/,
                    const InputFile& /*input*/, std::uint64_t /*offset*/,
                    std::string_view /*text*/) {}
  // In the first pass: a damaged line, with the runs its text names
  // (`"run":"ID"`). True to have `message` said now.
  virtual bool damaged(const std::string& message, const std::vector<std::string_view>& runs) = 0;
};

// A sink for every run: the runs a damaged line names are marked so.
class AllRuns : public LineSink {
 public:
  explicit AllRuns(RunStore& store) : store_(store) {}
  bool readsEveryLine() const final { return true; }
  bool damaged(const std::string& message, const std::vector<std::string_view>& runs) override;

 protected:
  RunStore& store_;
};

// Inputs large enough (or of a size not known: standard input) that a
// pass parses their lines on threads, and the answers' rows are formatted
// on threads; below it threads would cost more than they save.
inline constexpr std::uint64_t kThreadedBytes = std::uint64_t{8} << 20;
bool worthThreads(const std::vector<std::unique_ptr<InputFile>>& inputs);

class RecordReader {
 public:
  RecordReader(std::vector<std::unique_ptr<InputFile>>& inputs, RunStore& store, Messages& messages)
      : inputs_(inputs), store_(store), messages_(messages) {}

  // One pass over every input, in order. The first fills the store and says
  // what it finds; a later one takes the same lines again (the ledgers
  // emptied first, so that the same lines are new and the same repeated)
  // and only feeds the sink. False when an input could not be read to its
  // end (said on standard error). Inputs read before are read again from
  // their start.
  bool pass(LineSink& sink, bool first);

  // Counts of the first pass.
  std::uint64_t linesRead() const { return read_; }        // taken into a run
  std::uint64_t linesDamaged() const { return damaged_; }  // skipped as unreadable
  std::uint64_t repeats() const { return repeats_; }       // skipped as seen before
  std::uint64_t linesPassed() const { return passed_; }    // left unread or passed by

 private:
  // The part of a pass that goes in order, for one line read (parsed into
  // `line`, or damaged for `problem`'s reason).
  // `hashes`: the text's and the run id's, when known already.
  struct Hashes {
    std::uint64_t text = 0;
    std::uint64_t run = 0;
  };
  // `known`: the line's run, when found already. Returns the run the line
  // was matched with (null: none).
  RunSummary* settle(LineSink& sink, bool first, const InputFile& input, std::string_view text,
                     std::uint64_t number, bool parsed, const RecordLine& line,
                     const LineProblem& problem, const Hashes* hashes = nullptr,
                     RunSummary* known = nullptr);
  void overlong(bool first, const InputFile& input, std::uint64_t number);
  // The runs a damaged line names: each whole `"run":"ID"` in it, and for a
  // line torn inside its run id (or before it), the runs still open in this
  // input whose id begins with what is left of it.
  std::vector<std::string_view> runsOfDamaged(std::string_view text, bool torn);
  void damagedLine(LineSink& sink, bool first, const InputFile& input, std::string_view text,
                   std::uint64_t number, const std::string& why, bool torn);
  // One input's lines, parsed in order here, or on other threads.
  bool readSerially(LineSink& sink, bool first, InputFile& input, std::uint64_t before,
                    std::uint64_t total);
  bool readInBatches(LineSink& sink, bool first, InputFile& input, std::uint64_t before,
                     std::uint64_t total);

  std::vector<std::unique_ptr<InputFile>>& inputs_;
  RunStore& store_;
  Messages& messages_;
  LineParser parser_;
  std::unique_ptr<BatchParser> batches_;  // made for a pass that reads every line
  std::vector<RunSummary*> runOf_;        // by a batch's entry: the run it was matched with
  RecordLine line_;
  LineProblem problem_;
  std::uint64_t read_ = 0;
  std::uint64_t damaged_ = 0;
  std::uint64_t repeats_ = 0;
  std::uint64_t passed_ = 0;
  std::uint64_t offset_ = 0;                         // how far the input last read was read
  std::uint64_t lineAt_ = LineSink::kUnknownOffset;  // where the line being settled begins
  std::uint32_t input_ = 0;                          // the input being read, from 1
  std::vector<std::uint32_t> openHere_;              // the runs with a line in it, by order
  int prefixScans_ = 0;                              // torn run ids looked for in it
};

}  // namespace dozovu::report
