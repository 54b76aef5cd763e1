#pragma once
// The inputs of a report: record files by name, "-" for standard input, read
// line by line in chunks of a fixed size, so that memory never grows with a
// line or a file.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dozovu::report {

// Chunks of 64 KiB read fastest here: larger ones (256 KiB and up) took the
// kernel three to five times as long to copy out of the page cache.
inline constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

// An unnamed file for a copy or a view's rows: gone when closed, whatever
// happens ($TMPDIR or /tmp). -1 with the reason in `why`.
int temporaryFile(std::string& why);

// One input. A regular file is open only while a pass reads it (so that
// any number of files can be read under a low limit of descriptors);
// standard input, a FIFO and a temporary copy stay open.
class InputFile {
 public:
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `name` ("-": standard input) to see what it is, and closes it
  // again if it is a regular file. Regular files and FIFOs are read;
  // folders and devices are refused. Null with the reason in `why`.
  static std::unique_ptr<InputFile> open(const std::string& name, std::string& why);

  // The input for messages: "zaznam 'path'" (cleaned for the terminal) or
  // "standardni vstup".
  const std::string& shown() const { return shown_; }
  // Open between begin() and end().
  int fd() const { return fd_; }
  bool seekable() const { return seekable_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // Its size when opened (regular files; 0 for others).
  std::uint64_t size() const { return size_; }

  // Makes the input readable twice: a pipe, a FIFO or a terminal is copied
  // to a temporary file (unnamed, in $TMPDIR or /tmp) and read from there.
  bool makeRereadable(std::string& why);
  // Opens a regular file now and keeps it open to the end (a merge locks
  // its inputs and reads their lines again by offset).
  bool holdOpen(std::string& why);
  // Before each pass: open again, or back to the first byte when read before.
  bool begin(std::string& why);
  // After it: a regular file closed.
  void end();

 private:
  InputFile(int fd, bool owned, std::string shown)
      : fd_(fd), owned_(owned), shown_(std::move(shown)) {}

  int fd_;
  bool owned_;
  std::string shown_;
  std::string name_;      // to open it again; empty for one that stays open
  bool reopens_ = false;  // a regular file by name, closed between passes
  bool seekable_ = false;
  bool read_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t size_ = 0;
};

// The lines of one input, without their line ends (LF, or CR LF), each
// with kLinePadding readable bytes after it.
class LineReader {
 public:
  enum class Result {
    kLine,      // `line` holds it, valid until the next call
    kOverlong,  // a line of more than kMaxLineBytes, skipped unread
    kEnd,       // the end of the input
    kError,     // a read failed; error() says why
  };

  explicit LineReader(int fd);
  Result next(std::string_view& line);
  // From now on, lines that hold neither `needle` nor a backslash (an
  // escape, behind which anything may hide) are skipped unread: a search
  // through each chunk instead of a look at each line. An empty needle, or
  // one with a line end, reads every line. Only for an input that can be
  // read at any offset (lineNumber reads it again to count).
  void skipLinesWithout(std::string_view needle);
  // The number of the line last returned, from 1 (counted afresh in the
  // file when lines were skipped unread).
  std::uint64_t lineNumber();
  int error() const { return error_; }
  // Where the line last returned begins in the input (its first byte).
  std::uint64_t lineStart() const { return lineStart_; }
  // How many bytes of the input have been read.
  std::uint64_t offset() const { return base_ + end_; }

 private:
  bool fill();
  std::string_view carried();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string carry_;  // a line begun in an earlier chunk
  bool carryOut_ = false;
  bool skipping_ = false;  // inside an overlong line
  bool atEnd_ = false;
  std::string needle_;
  bool lazy_ = false;               // lines are skipped, their numbers counted on demand
  std::uint64_t base_ = 0;          // the file offset of the buffer's first byte
  std::uint64_t lineStart_ = 0;     // the file offset of the line last returned
  std::uint64_t carryStart_ = 0;    // the file offset of the line being carried
  std::uint64_t countedTo_ = 0;     // on demand: the line ends before this offset ...
  std::uint64_t countedLines_ = 0;  // ... are this many
  std::uint64_t lineNumber_ = 0;
  int error_ = 0;
};

}  // namespace dozovu::report
