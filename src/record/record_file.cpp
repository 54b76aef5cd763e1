#include "record/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "record/record_text.h"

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
    default:
      return std::strerror(error);
  }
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
  return std::unique_ptr<RecordFile>(new RecordFile(fd, shown));
}

RecordFile::~RecordFile() {
  close(fd_);
}

void RecordFile::fail(const char* what, int error) {
  if (failure_.empty()) {
    failure_ = "dozovu: zaznam " + shownPath_ + ": " + what + ": " + reasonOf(error) + ".";
  }
}

bool RecordFile::append(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  ssize_t n = 0;
  do {
    n = write(fd_, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(text.size())) {
    int e = n < 0 ? errno : ENOSPC;
    // A line cut short still ends, so that the next one stays readable.
    if (n > 0) {
      [[maybe_unused]] ssize_t end = write(fd_, "\n", 1);
    }
    fail("radek se nepodarilo zapsat", e);
    return false;
  }
  if (fsync(fd_) != 0) {
    fail("zapis na disk selhal", errno);
    return false;
  }
  return true;
}

}  // namespace dozovu::record
