/*
 * Collects output in memory, passes it on to a temporary file in pieces and puts that file in the
 * place of the target with one rename. The first failed step is remembered in why_, and from then
 * on write() and commit() refuse. The destructor takes away whatever a commit did not finish.
 */
#include "report/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dozovu::report {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// A bare "a.csv" gives ".", "/a.csv" gives "/" and "out/a.csv" gives "out".
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<ReplacedFile> ReplacedFile::create(const std::string& path, std::string& why) {
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<ReplacedFile>(new ReplacedFile(path, temporary, fd));
}

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

// A write may take fewer bytes than offered, so the rest is offered again; buffer_ is emptied only
// once all of it is out.
bool ReplacedFile::flush() {
  const char* at = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    ssize_t put = ::write(fd_, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      why_ = std::strerror(put < 0 ? errno : EIO);
      return false;
    }
    at += put;
    left -= static_cast<std::size_t>(put);
  }
  buffer_.clear();
  return true;
}

bool ReplacedFile::write(std::string_view data) {
  if (!why_.empty()) return false;
  buffer_.append(data);
  return buffer_.size() < kBufferBytes || flush();
}

bool ReplacedFile::commit() {
  if (!why_.empty() || !flush()) return false;
  // fsync comes before rename: the other way round, a power cut could leave the path naming a file
  // whose contents never reached the disk.
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    why_ = std::strerror(errno);
    fd_ = -1;
    return false;
  }
  // Keeps the destructor from closing a number that may by then belong to another file.
  fd_ = -1;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    why_ = std::strerror(errno);
    return false;
  }
  committed_ = true;
  // The new name on the disk too: a power cut must not bring the old back.
  int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Compares device and inode, not names, so a symbolic or hard link to an input also counts as
// kInput.
OutputPath outputPathOf(const std::string& path,
                        const std::vector<std::unique_ptr<InputFile>>& inputs) {
  struct stat st {};
  // A path that cannot be looked at is left to creating the file, which says why.
  if (::stat(path.c_str(), &st) != 0) return OutputPath::kMissing;
  if (!S_ISREG(st.st_mode)) return OutputPath::kOther;
  for (const auto& in : inputs) {
    if (in->device() == st.st_dev && in->inode() == st.st_ino) return OutputPath::kInput;
  }
  return OutputPath::kFile;
}

}  // namespace dozovu::report
