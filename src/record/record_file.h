#pragma once
// RecordFile: the file a run's record is appended to, at the terminal: opened
// before the terminal is touched, one write per line so that runs appending to
// the same file at once never mix their lines, each line forced to the disk as
// it is written. The first line that cannot be written whole is a fault: the
// file then takes nothing more from this run.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "record/record_sink.h"
#include "record/signal_line.h"

namespace dozovu::record {

class RecordFile final : public RecordSink {
 public:
  // Opens `path` for appending, creating it with mode 0600 if it is missing.
  // A FIFO or device cannot hang the start: the open does not block, and
  // anything but a regular file is refused. A file that ends in a line cut
  // short (a crash, a full disk) gets its newline first, so that this run's
  // lines stand apart from it. Null on failure, with `error` one line for
  // stderr that names the path and the reason.
  static std::unique_ptr<RecordFile> open(const std::string& path, std::string& error);

  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int fd() const { return fd_; }

  // The line and a newline in one write(), then fsync(). A write cut short
  // or failing (ENOSPC, EIO, EFBIG, ...) is a fault; EINTR and EAGAIN are
  // tried again.
  bool append(std::string_view line) override;
  // Through signal_line: written by the fatal-signal handlers.
  void prepareLast(std::string_view line) override;
  void clearLast() override;
  // Signals from outside wait meanwhile.
  void holdCutOff() override;
  void releaseCutOff() override;
  std::string fault() const override { return fault_; }

  // At the end of the run: a file deleted or replaced meanwhile kept
  // nothing anyone can read, which is a fault too.
  void checkStillThere();

 private:
  RecordFile(int fd, std::string path, std::string shownPath)
      : fd_(fd), path_(std::move(path)), shownPath_(std::move(shownPath)) {}
  void fail(const std::string& why);

  int fd_;
  std::string path_;
  std::string shownPath_;
  std::string fault_;
  std::optional<signal_line::Hold> held_;
};

}  // namespace dozovu::record
