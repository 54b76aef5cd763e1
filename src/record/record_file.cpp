#include "record/record_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "record/record_text.h"
#include "record/signal_line.h"

namespace dozovu::record {

std::string fileErrorReason(int error) {
  switch (error) {
    case ENOENT:
      return "slozka, ve ktere ma byt, neexistuje";
    case ENOTDIR:
      return "cast cesty neni slozka";
    case EISDIR:
      return "je to slozka, ne soubor";
    case ENXIO:
    case ENODEV:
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
    case ENAMETOOLONG:
      return "nazev souboru je prilis dlouhy";
    case ELOOP:
      return "symbolicke odkazy v ceste se zacyklily";
    case ETXTBSY:
      return "soubor prave pouziva jiny program";
    case ENOMEM:
      return "nedostatek pameti";
    case EBUSY:
      return "soubor je prave obsazeny";
    default:
      return "neocekavana chyba systemu c. " + std::to_string(error);
  }
}

namespace {

constexpr Nanos kSecond = 1'000'000'000;

Nanos monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

void pauseFor(Nanos nanos) {
  timespec pause{static_cast<time_t>(nanos / kSecond), static_cast<long>(nanos % kSecond)};
  nanosleep(&pause, nullptr);
}

// Whether the file lies on one of the kernel's own filesystems, whose
// files call themselves regular, take writes and keep nothing.
bool onKernelFilesystem(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BINFMTFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case NSFS_MAGIC:
    case BPF_FS_MAGIC:
      return true;
    default:
      return false;
  }
}

// Why a path that ends in a slash (a folder's name) cannot be the record.
std::string slashReason(const std::string& path) {
  std::string named = path;
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  struct stat st {};
  if (stat(named.c_str(), &st) != 0) return "cesta konci lomitkem, chybi v ni nazev souboru";
  if (S_ISDIR(st.st_mode)) return fileErrorReason(EISDIR);
  return "cesta konci lomitkem, ale je to soubor, ne slozka";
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

// An exclusive lock on the file, if it can be had now (flock: it goes with
// the process, so a run killed holding it holds nothing), for as long as
// the object lives.
class Locked {
 public:
  explicit Locked(int fd) : fd_(fd) {
    int r = 0;
    while ((r = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    held_ = r == 0;
  }
  ~Locked() {
    if (held_) flock(fd_, LOCK_UN);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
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
    if (errno == EAGAIN) pauseFor(1'000'000);
  }
  return 0;
}

// The name the open file has now, as the kernel knows it; empty when it
// cannot be told (or the name it was opened by is gone).
std::string currentName(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char name[PATH_MAX];
  ssize_t n = readlink(link, name, sizeof name - 1);
  if (n <= 0) return "";
  std::string out(name, static_cast<std::size_t>(n));
  if (out.empty() || out.front() != '/') return "";
  constexpr std::string_view kDeleted = " (deleted)";
  if (out.size() > kDeleted.size() &&
      out.compare(out.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    return "";
  }
  return out;
}

}  // namespace

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, std::string& error,
                                             LockPatience patience) {
  std::string shown = '\'' + printable(path) + '\'';
  auto refuse = [&](const std::string& reason) {
    error = "dozovu: zaznam " + shown + " nelze otevrit: " + reason + ".";
    return nullptr;
  };
  if (path.empty()) return refuse("prazdna cesta");
  if (path.back() == '/') return refuse(slashReason(path));
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // Made here, the file is the administrator's alone whatever the umask; a
  // file that is there keeps the mode it has.
  int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
  bool created = fd >= 0;
  if (!created && errno == EEXIST) fd = ::open(path.c_str(), kFlags | O_CREAT, 0600);
  if (fd < 0) return refuse(fileErrorReason(errno));
  auto refuseOpen = [&](const std::string& reason) {
    close(fd);
    return refuse(reason);
  };
  if (created && fchmod(fd, 0600) != 0) return refuseOpen(fileErrorReason(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) return refuseOpen(fileErrorReason(errno));
  if (!S_ISREG(st.st_mode))
    return refuseOpen(fileErrorReason(S_ISDIR(st.st_mode) ? EISDIR : ENXIO));
  if (onKernelFilesystem(fd))
    return refuseOpen("soubor patri jadru systemu (/proc, /sys), ne disku");
  // Writes to a regular file wait for the disk like any other.
  fcntl(fd, F_SETFL, O_APPEND);
  auto file = std::unique_ptr<RecordFile>(new RecordFile(fd, path, shown, std::move(patience)));
  // Runs appending at once lock around each line, so that a line another
  // run is writing right now is not taken for one cut short. Another
  // process holding the lock for longer is waited for a moment only.
  const Nanos since = file->now();
  for (;;) {
    Locked locked(fd);
    if (locked.held()) {
      if (endsInAHalfLine(path, fd)) {
        if (int e = writeAll(fd, "\n"); e != 0) return refuse(fileErrorReason(e));
      }
      return file;
    }
    if (errno != EWOULDBLOCK || file->now() - since >= file->patience_.atOpen) {
      return refuse(errno == EWOULDBLOCK ? "soubor ma zamceny jiny program"
                                         : fileErrorReason(errno));
    }
    pauseFor(20'000'000);
  }
}

RecordFile::~RecordFile() {
  // Nothing may be written on a signal to a descriptor closed here.
  signal_line::clear();
  close(fd_);
}

Nanos RecordFile::now() const {
  return patience_.now ? patience_.now() : monotonic();
}

void RecordFile::fail(const std::string& why) {
  if (fault_.empty()) fault_ = "dozovu: zaznam " + shownPath_ + ": " + why + ".";
  held_.clear();
  last_.reset();
  signal_line::clear();
}

bool RecordFile::flushHeld() {
  if (!fault_.empty()) return false;
  if (held_.empty()) return true;
  int error = 0;
  {
    Locked locked(fd_);
    if (!locked.held()) {
      if (errno != EWOULDBLOCK) {
        fail(std::string("soubor nelze zamknout: ") + fileErrorReason(errno));
      } else if (now() - heldSince_ > patience_.held) {
        fail("soubor mel zamceny jiny program dele nez " +
             std::to_string(patience_.held / kSecond) + " s, radky behu od te doby se ztratily");
      }
      return false;
    }
    // One write per line, as ever: a reader never sees two runs' lines mixed.
    while (!held_.empty() && error == 0) {
      error = writeAll(fd_, held_.front());
      if (error == 0) held_.pop_front();
    }
  }
  if (error != 0) {
    // What went out of a line cut short stays; the next run that opens the
    // file ends it.
    fail(std::string("radek se nepodarilo zapsat: ") + fileErrorReason(error));
    return false;
  }
  if (fsync(fd_) != 0 && errno != EINVAL) {
    fail(std::string("zapis na disk selhal: ") + fileErrorReason(errno));
    return false;
  }
  prepareSignalText();
  return true;
}

bool RecordFile::append(std::string_view line) {
  if (!fault_.empty()) return false;
  std::string text(line);
  text.push_back('\n');
  if (held_.empty()) heldSince_ = now();
  held_.push_back(std::move(text));
  flushHeld();
  return fault_.empty();
}

void RecordFile::retry() {
  if (!held_.empty()) flushHeld();
}

void RecordFile::finish() {
  while (!held_.empty() && fault_.empty() && !flushHeld()) pauseFor(50'000'000);
}

void RecordFile::prepareSignalText() {
  // A signal writes the lines held too (the run's end line among them,
  // once the run has ended), when they fit beside the last one.
  std::string text;
  for (const std::string& h : held_) text += h;
  if (last_) text += *last_;
  if (text.size() > signal_line::kMaxLine) text = last_.value_or("");
  if (text.empty()) {
    signal_line::clear();
  } else {
    signal_line::prepare(fd_, text);
  }
}

void RecordFile::prepareLast(std::string_view line) {
  if (!fault_.empty()) return;
  last_ = std::string(line) + '\n';
  prepareSignalText();
}

void RecordFile::clearLast() {
  last_.reset();
  prepareSignalText();
}

void RecordFile::holdCutOff() {
  if (!cutOffHeld_) cutOffHeld_.emplace();
}

void RecordFile::releaseCutOff() {
  cutOffHeld_.reset();
}

void RecordFile::checkStillThere() {
  struct stat mine {};
  struct stat named {};
  if (fstat(fd_, &mine) != 0) return;
  if (mine.st_nlink == 0) {
    fail("soubor byl behem testu smazan nebo nahrazen, zaznam se ztratil");
    return;
  }
  if (stat(path_.c_str(), &named) == 0 && named.st_dev == mine.st_dev &&
      named.st_ino == mine.st_ino) {
    return;
  }
  // Renamed (log rotation, say): every line is in the same file still.
  std::string name = currentName(fd_);
  notice_ = "dozovu: zaznam " + shownPath_ + " byl behem testu prejmenovan; jeho radky jsou " +
            (name.empty() ? std::string("v souboru pod jeho novym jmenem.")
                          : "v souboru '" + printable(name) + "'.");
}

}  // namespace dozovu::record
