#pragma once
// The file a run's record is appended to: opened before the terminal is
// touched, one write per line so that runs appending to the same file at
// once never mix their lines, each line forced to the disk as it is written.
#include <memory>
#include <string>
#include <string_view>

namespace dozovu::record {

class RecordFile {
 public:
  // Opens `path` for appending, creating it with mode 0600 if it is missing.
  // A FIFO or device cannot hang the start: the open does not block, and
  // anything but a regular file is refused. Null on failure, with `error`
  // one line for stderr that names the path and the reason.
  static std::unique_ptr<RecordFile> open(const std::string& path, std::string& error);

  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int fd() const { return fd_; }

  // Appends `line` and a newline in one write(), then fsync(). False when
  // that failed; the first failure is kept for failure().
  bool append(std::string_view line);
  // The first failed append as one line for stderr; empty when none failed.
  const std::string& failure() const { return failure_; }

 private:
  RecordFile(int fd, std::string shownPath) : fd_(fd), shownPath_(std::move(shownPath)) {}
  void fail(const char* what, int error);

  int fd_;
  std::string shownPath_;
  std::string failure_;
};

}  // namespace dozovu::record
