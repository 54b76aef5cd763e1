/*
 * Turns a record name into a descriptor that passes can read, and that descriptor into lines.
 * Opening classifies the input and closes a named regular file again; each pass then goes through
 * begin() and end(), while an input that cannot be rewound must first be spooled to a temporary
 * file if it is to be read twice. The reader pulls fixed chunks from the descriptor, hands out
 * lines where they lie in the chunk, and copies only those that cross a chunk's end.
 */
#include "report/record_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "record/record_text.h"
#include "report/line_json.h"
#include "report/record_line.h"

namespace dozovu::report {
namespace {

// Returns 0 at the end of the input and -1 with errno set on failure; a read interrupted by a
// signal is simply tried again.
ssize_t readSome(int fd, char* to, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd, to, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// A write may take fewer bytes than asked: of 65536 with 4096 taken, the loop goes on with the
// remaining 61440.
bool writeAll(int fd, const char* from, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd, from, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    from += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int temporaryFile(std::string& why) {
  const char* dir = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is passed over for /tmp, so the file's place never depends on the
  // working directory.
  std::string folder = dir != nullptr && dir[0] == '/' ? dir : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC | O_EXCL, 0600);
  if (fd >= 0) return fd;
  // Where the folder cannot give an unnamed file, a named one is made and unlinked at once.
  // mkostemp writes the real name into the pattern, which the unlink needs.
  std::string pattern = folder + "/dozovu-report-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "docasny soubor v '" + record::printable(folder) +
          "' nelze vytvorit: " + std::strerror(errno);
    return -1;
  }
  ::unlink(pattern.c_str());
  return fd;
}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::unique_ptr<InputFile> InputFile::open(const std::string& name, std::string& why) {
  std::unique_ptr<InputFile> in;
  if (name == "-") {
    // Not owned: the destructor leaves standard input open.
    in.reset(new InputFile(STDIN_FILENO, false, "standardni vstup"));
  } else {
    std::string shown = "zaznam '" + record::printable(name) + "'";
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      why = std::strerror(errno);
      return nullptr;
    }
    // From here the object owns the descriptor, so each early return below closes it through the
    // destructor.
    in.reset(new InputFile(fd, true, shown));
  }
  struct stat st {};
  if (::fstat(in->fd_, &st) != 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  // Opening a folder for reading succeeds, so it has to be refused by its type.
  if (S_ISDIR(st.st_mode)) {
    why = "je to slozka, ne soubor";
    return nullptr;
  }
  // A device never ends (/dev/zero) or is not a record at all; standard
  // input is read whatever it is.
  if (name != "-" && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    why = "je to zarizeni, ne soubor";
    return nullptr;
  }
  // Redirected standard input may already be partly read. At offset 100, say, going back to byte 0
  // would bring in bytes that were not ours, so it counts as not seekable and is copied like a
  // pipe.
  in->seekable_ = S_ISREG(st.st_mode) && ::lseek(in->fd_, 0, SEEK_CUR) == 0;
  in->device_ = st.st_dev;
  in->inode_ = st.st_ino;
  in->size_ = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (name != "-" && S_ISREG(st.st_mode)) {
    in->name_ = name;
    in->reopens_ = true;
    ::close(in->fd_);
    // With -1 neither end() nor the destructor closes a number that may by then belong to another
    // file.
    in->fd_ = -1;
  }
  return in;
}

void InputFile::end() {
  if (!reopens_ || fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

// Reads the input to its end, so it belongs before the first pass. The descriptor is replaced only
// once the whole copy is written.
bool InputFile::makeRereadable(std::string& why) {
  if (seekable_ || reopens_) return true;
  int copy = temporaryFile(why);
  if (copy < 0) return false;
  std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
  for (;;) {
    ssize_t got = readSome(fd_, buffer.get(), kChunkBytes);
    if (got == 0) break;
    if (got < 0 || !writeAll(copy, buffer.get(), static_cast<std::size_t>(got))) {
      why = std::string(got < 0 ? "cteni selhalo: " : "docasnou kopii nelze zapsat: ") +
            std::strerror(errno);
      ::close(copy);
      return false;
    }
  }
  // The writes left the offset at the copy's end, and the first begin() does not seek.
  if (::lseek(copy, 0, SEEK_SET) != 0) {
    why = std::string("docasnou kopii nelze cist: ") + std::strerror(errno);
    ::close(copy);
    return false;
  }
  struct stat st {};
  size_ = ::fstat(copy, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (owned_) ::close(fd_);
  fd_ = copy;
  owned_ = true;
  seekable_ = true;
  return true;
}

bool InputFile::holdOpen(std::string& why) {
  if (!reopens_) return true;
  if (!begin(why)) return false;
  // From now on begin() rewinds instead of opening by name, and end() does nothing; the descriptor
  // lives as long as the object.
  reopens_ = false;
  read_ = false;  // at its first byte, for the first pass
  return true;
}

bool InputFile::begin(std::string& why) {
  if (reopens_) {
    read_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      why = std::strerror(errno);
      return false;
    }
    struct stat st {};
    // The name is looked up afresh at each pass and may by now lead to something else, so type,
    // size and identity are taken again.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      why = "uz to neni obycejny soubor";
      end();
      return false;
    }
    // A record that grows as it is read (a run going on) is read as far as
    // it is now.
    size_ = static_cast<std::uint64_t>(st.st_size);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
  }
  // The first pass takes the input where it stands, which lets a pipe be read once; only later
  // passes need a seek.
  if (!read_) {
    read_ = true;
    return true;
  }
  if (seekable_ && ::lseek(fd_, 0, SEEK_SET) == 0) return true;
  why = seekable_ ? std::strerror(errno) : "nelze cist podruhe";
  return false;
}

// The chunk and the carried line have the parser's padding after them:
// lines are parsed where they lie.
LineReader::LineReader(int fd) : fd_(fd), buffer_(new char[kChunkBytes + kLinePadding]) {}

// The view is made after the padding is added, since the append may move the string. The flag
// tells next() to empty the carry, which must stay intact until then.
std::string_view LineReader::carried() {
  std::size_t n = carry_.size();
  carry_.append(kLinePadding, ' ');
  carryOut_ = true;
  return std::string_view(carry_).substr(0, n);
}

void LineReader::skipLinesWithout(std::string_view needle) {
  // A needle with a line end could match across two lines, which the skipping in next() cannot
  // handle, so it turns skipping off.
  needle_ = needle.find('\n') == std::string_view::npos ? std::string(needle) : std::string();
  lazy_ = !needle_.empty();
}

std::uint64_t LineReader::lineNumber() {
  if (!lazy_) return lineNumber_;
  // Lines passed over were not counted: count the line ends before this
  // line's start in the file itself, on from where the last count stopped.
  if (lineStart_ < countedTo_) countedTo_ = countedLines_ = 0;
  // pread leaves the descriptor's offset alone, so counting does not disturb the reading. Each
  // read stops at the line's start: with two line ends before it, the result is 3.
  std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
  while (countedTo_ < lineStart_) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, lineStart_ - countedTo_));
    ssize_t got = ::pread(fd_, chunk.get(), want, static_cast<off_t>(countedTo_));
    if (got <= 0) break;
    const char* end = chunk.get() + got;
    for (const char* p = chunk.get();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p) {
      ++countedLines_;
    }
    countedTo_ += static_cast<std::uint64_t>(got);
  }
  return countedLines_ + 1;
}

bool LineReader::fill() {
  ssize_t got = readSome(fd_, buffer_.get(), kChunkBytes);
  if (got < 0) {
    error_ = errno;
    return false;
  }
  // Must come before end_ changes: the old chunk's length moves base_ to the new chunk's first
  // byte. A failed read leaves all positions as they were.
  base_ += end_;
  pos_ = 0;
  end_ = static_cast<std::size_t>(got);
  atEnd_ = got == 0;
  return true;
}

LineReader::Result LineReader::next(std::string_view& line) {
  if (carryOut_) {
    carry_.clear();
    carryOut_ = false;
  }
  auto finished = [&](std::string_view text, std::uint64_t start) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line = text;
    lineStart_ = start;
    ++lineNumber_;
    return Result::kLine;
  };
  for (;;) {
    // Only at a true line start: the rest of a carried or overlong line must not be taken for a
    // line of its own.
    if (pos_ < end_ && lazy_ && carry_.empty() && !skipping_) {
      // The whole lines of the chunk up to the first that holds the needle
      // or a backslash are passed over at once, uncounted.
      const char* from = buffer_.get() + pos_;
      const char* last = static_cast<const char*>(memrchr(from, '\n', end_ - pos_));
      if (last != nullptr) {
        std::size_t span = static_cast<std::size_t>(last - from) + 1;
        const char* hit =
            static_cast<const char*>(memmem(from, span, needle_.data(), needle_.size()));
        // Searched only up to the needle, so hit becomes the earlier of the two.
        const char* slash = static_cast<const char*>(
            std::memchr(from, '\\', hit != nullptr ? static_cast<std::size_t>(hit - from) : span));
        if (slash != nullptr) hit = slash;
        const char* start = from + span;
        if (hit != nullptr) {
          // Back to the start of the line that holds the hit. With needle R in "aa, bb, xR", each
          // ended by LF, the hit is at 7, the line end before it at 5, and reading goes on at 6.
          // An unfinished line at the chunk's end is not searched; it is carried and returned even
          // without the needle.
          const char* before = static_cast<const char*>(memrchr(from, '\n', hit - from));
          start = before != nullptr ? before + 1 : from;
        }
        pos_ += static_cast<std::size_t>(start - from);
      }
    }
    if (pos_ < end_) {
      const char* from = buffer_.get() + pos_;
      std::size_t rest = end_ - pos_;
      // A line begun in an earlier chunk keeps the offset noted there.
      std::uint64_t start = carry_.empty() && !skipping_ ? base_ + pos_ : carryStart_;
      const void* newline = std::memchr(from, '\n', rest);
      if (newline != nullptr) {
        std::size_t length = static_cast<const char*>(newline) - from;
        pos_ += length + 1;
        // The length is tested before a CR is taken off, so the CR counts towards the limit.
        if (skipping_ || carry_.size() + length > kMaxLineBytes) {
          skipping_ = false;
          carry_.clear();
          lineStart_ = start;
          ++lineNumber_;
          return Result::kOverlong;
        }
        if (carry_.empty()) return finished({from, length}, start);
        carry_.append(from, length);
        return finished(carried(), start);
      }
      // The line goes on in the next chunk: keep it, unless it is already
      // too long to be a record's.
      if (!skipping_) {
        if (carry_.empty()) carryStart_ = start;
        if (carry_.size() + rest > kMaxLineBytes) {
          skipping_ = true;
          carry_.clear();
          // Gives the memory back too; the rest of the line is passed over without being stored.
          carry_.shrink_to_fit();
        } else {
          carry_.append(from, rest);
        }
      }
      pos_ = end_;
    }
    if (atEnd_) {
      if (skipping_) {
        skipping_ = false;
        lineStart_ = carryStart_;
        ++lineNumber_;
        return Result::kOverlong;
      }
      // A last line without a line end is still returned; the call after it clears the carry and
      // reports the end.
      if (!carry_.empty()) return finished(carried(), carryStart_);
      return Result::kEnd;
    }
    if (!fill()) return Result::kError;
  }
}

}  // namespace dozovu::report
