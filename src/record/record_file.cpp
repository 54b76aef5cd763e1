#include "record/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "record/record_text.h"
#include "record/signal_line.h"

namespace dozovu::record {
namespace {

std::string reasonOf(int error) {
  switch (error) {
    case ENOENT:
      return "slozka, ve ktere ma byt, neexistuje";
    case ENOTDIR:
      return "cast cesty neni slozka";
    case EISDIR:
      return "je to slozka, ne soubor";
    case ENXIO:
      return "neni to obycejny soubor";
    case EACCES:
    case EPERM:
      return "chybi pravo zapisu";
    case EROFS:
      return "disk je jen pro cteni";
    case ENOSPC:
    case EDQUOT:
      return "na disku neni misto";
    case EFBIG:
      return "soubor by prekrocil povolenou velikost";
    case EIO:
      return "chyba pri zapisu na disk";
    case EMFILE:
    case ENFILE:
      return "nelze otevrit dalsi soubor, otevrenych souboru je prilis mnoho";
    default:
      return std::strerror(error);
  }
}

// Whether the file open for appending on `fd` ends in the middle of a line.
bool endsInAHalfLine(const std::string& path, int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size == 0) return false;
  // The record is opened for writing only: its last byte is read apart.
  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (reader < 0) return false;
  char last = '\n';
  bool half = pread(reader, &last, 1, st.st_size - 1) == 1 && last != '\n';
  close(reader);
  return half;
}

// An exclusive lock on the file for as long as it lives (flock: it goes
// with the process, so a run killed holding it holds nothing).
class Locked {
 public:
  explicit Locked(int fd) : fd_(fd) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~Locked() { flock(fd_, LOCK_UN); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  int fd_;
};

// All of `text`, in one write() where the file takes it (a line is never
// mixed with another run's); EINTR and EAGAIN are tried again, and the rest
// of a write cut short once more, which tells why it was cut (a full disk,
// a file-size limit). 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view text) {
  int tries = 0;
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return ENOSPC;
    if ((errno != EINTR && errno != EAGAIN) || ++tries == 1000) return errno;
    if (errno == EAGAIN) {
      timespec pause{0, 1'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, std::string& error) {
  std::string shown = '\'' + printable(path) + '\'';
  auto refuse = [&](const std::string& reason) {
    error = "dozovu: zaznam " + shown + " nelze otevrit: " + reason + ".";
    return nullptr;
  };
  if (path.empty()) return refuse("prazdna cesta");
  int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return refuse(reasonOf(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int e = errno;
    close(fd);
    return refuse(reasonOf(e));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return refuse(S_ISDIR(st.st_mode) ? reasonOf(EISDIR) : reasonOf(ENXIO));
  }
  // Writes to a regular file wait for the disk like any other.
  fcntl(fd, F_SETFL, O_APPEND);
  // Runs appending at once lock around each line, so that a line another
  // run is writing right now is not taken for one cut short.
  Locked locked(fd);
  if (endsInAHalfLine(path, fd)) {
    if (int e = writeAll(fd, "\n"); e != 0) {
      close(fd);
      return refuse(reasonOf(e));
    }
  }
  return std::unique_ptr<RecordFile>(new RecordFile(fd, path, shown));
}

RecordFile::~RecordFile() {
  close(fd_);
}

void RecordFile::fail(const std::string& why) {
  if (fault_.empty()) fault_ = "dozovu: zaznam " + shownPath_ + ": " + why + ".";
  signal_line::clear();
}

bool RecordFile::append(std::string_view line) {
  if (!fault_.empty()) return false;
  std::string text(line);
  text.push_back('\n');
  int error = 0;
  {
    Locked locked(fd_);
    error = writeAll(fd_, text);
  }
  if (error != 0) {
    // What went out of a line cut short stays; the next run that opens the
    // file ends it.
    fail(std::string("radek se nepodarilo zapsat: ") + reasonOf(error));
    return false;
  }
  if (fsync(fd_) != 0 && errno != EINVAL) {
    fail(std::string("zapis na disk selhal: ") + reasonOf(errno));
    return false;
  }
  return true;
}

void RecordFile::prepareLast(std::string_view line) {
  if (!fault_.empty()) return;
  std::string text(line);
  text.push_back('\n');
  signal_line::prepare(fd_, text);
}

void RecordFile::clearLast() {
  signal_line::clear();
}

void RecordFile::holdCutOff() {
  if (!held_) held_.emplace();
}

void RecordFile::releaseCutOff() {
  held_.reset();
}

void RecordFile::checkStillThere() {
  struct stat mine {};
  struct stat named {};
  if (fstat(fd_, &mine) != 0) return;
  bool gone = mine.st_nlink == 0;
  bool replaced = !gone && (stat(path_.c_str(), &named) != 0 || named.st_dev != mine.st_dev ||
                            named.st_ino != mine.st_ino);
  if (gone || replaced) fail("soubor byl behem testu smazan nebo nahrazen, zaznam se ztratil");
}

}  // namespace dozovu::record
