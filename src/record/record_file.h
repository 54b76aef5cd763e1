#pragma once
// RecordFile: the file a run's record is appended to, at the terminal: opened
// before the terminal is touched, one write per line so that runs appending to
// the same file at once never mix their lines, each line forced to the disk as
// it is written. The first line that cannot be written whole is a fault: the
// file then takes nothing more from this run.
//
// Runs lock the file around each line (flock). Another process holding the
// lock never holds the test: open() waits a moment at most, and during the
// run the lines are held in order and tried again at the next line (and at
// retry()); a lock held too long is a fault.
#include <sys/types.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/platform.h"
#include "record/record_sink.h"
#include "record/signal_line.h"

namespace dozovu::record {

// Why a record file could not be opened or written, from the call's errno,
// in Czech: the test's and the class server's messages say the same.
std::string fileErrorReason(int error);

// How long another process may hold the file's lock.
struct LockPatience {
  Nanos atOpen = 2'000'000'000;     // open() waits no longer, then refuses the file
  Nanos held = 10'000'000'000;      // lines held longer are lost: a fault
  std::function<Nanos()> now = {};  // the clock; CLOCK_MONOTONIC when empty
};

class RecordFile final : public RecordSink {
 public:
  // Opens `path` for appending, creating it with mode 0600 (whatever the
  // umask) if it is missing. A FIFO or device cannot hang the start: the
  // open does not block, and anything but a regular file on a disk is
  // refused (the kernel's own files in /proc and /sys take writes and keep
  // nothing). A file that ends in a line cut short (a crash, a full disk)
  // gets its newline first, so that this run's lines stand apart from it.
  // Null on failure, with `error` one line for stderr that names the path
  // and the reason in Czech.
  static std::unique_ptr<RecordFile> open(const std::string& path, std::string& error,
                                          LockPatience patience = {});

  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int fd() const { return fd_; }

  // The line and a newline in one write(), then fsync(), under the lock; the
  // lines held before it go first. A write cut short or failing (ENOSPC,
  // EIO, EFBIG, ...) is a fault; EINTR and EAGAIN are tried again. While
  // another process holds the lock the line is held, and true returned.
  bool append(std::string_view line) override;
  bool holdsLines() const override { return !held_.empty(); }
  void retry() override;
  // Through signal_line: written by the fatal-signal handlers (after the
  // lines held, when they fit).
  void prepareLast(std::string_view line) override;
  void clearLast() override;
  // Signals from outside wait meanwhile.
  void holdCutOff() override;
  void releaseCutOff() override;
  std::string fault() const override { return fault_; }

  // At the end of the run: the lines still held are put in place once the
  // lock is free, waiting as long as the patience has left (a fault after).
  void finish();
  // At the end of the run: a file deleted meanwhile kept nothing anyone can
  // read, which is a fault; a file renamed (log rotation) kept every line
  // under its new name, which notice() then tells.
  void checkStillThere();
  // What whoever gives the test should know though it is no fault (one
  // line for stderr); empty when there is nothing.
  std::string notice() const { return notice_; }

 private:
  RecordFile(int fd, std::string path, std::string shownPath, LockPatience patience)
      : fd_(fd),
        path_(std::move(path)),
        shownPath_(std::move(shownPath)),
        patience_(std::move(patience)) {}
  void fail(const std::string& why);
  Nanos now() const;
  // Puts the held lines in place if the lock can be had now; false while
  // another process holds it (or after a fault).
  bool flushHeld();
  void prepareSignalText();

  int fd_;
  std::string path_;
  std::string shownPath_;
  LockPatience patience_;
  std::string fault_;
  std::string notice_;
  std::deque<std::string> held_;     // lines with their newlines, not yet in the file
  Nanos heldSince_ = 0;              // when the first of them could not be written
  std::optional<std::string> last_;  // the line prepared for a signal
  std::optional<signal_line::Hold> cutOffHeld_;
};

}  // namespace dozovu::record
