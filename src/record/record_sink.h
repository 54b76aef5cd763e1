#pragma once
// RecordSink: where a run's record goes: a file at the terminal, the page's
// storage and delivery in a browser. The recorder only makes the lines.
#include <string>
#include <string_view>

#include "record/run_info.h"

namespace dozovu::record {

class RecordSink {
 public:
  virtual ~RecordSink() = default;

  // The run whose lines follow, told before its start line (the page keys
  // its storage by the run).
  virtual void begins(const RunInfo& /*info*/) {}

  // Appends one line (without its newline). False when it could not be
  // kept whole: from the first such fault on the sink takes nothing more,
  // so that a record is never continued past a hole. A line the sink cannot
  // put in place at once (a file another process has locked) it may hold,
  // in order, and try again at the next append or retry().
  virtual bool append(std::string_view line) = 0;
  // Lines appended and held, not yet in place.
  virtual bool holdsLines() const { return false; }
  // Tries again to put the held lines in place; never waits.
  virtual void retry() {}
  // The line to append, should the run be cut off where the program itself
  // cannot write (a fatal signal, the page being left); it replaces the one
  // prepared before. Nothing is prepared once the sink has a fault.
  virtual void prepareLast(std::string_view line) = 0;
  virtual void clearLast() = 0;
  // Between the two, a cut-off must not come between a line appended and
  // the last line prepared (or cleared) after it. Where nothing can cut in
  // (the page's single thread), there is nothing to do.
  virtual void holdCutOff() {}
  virtual void releaseCutOff() {}
  // The first fault as one line for people; empty when there was none.
  virtual std::string fault() const = 0;
};

}  // namespace dozovu::record
