/*
 * Makes a report by running the given program as a child process and hands its output back as an
 * open file in the reply. The child writes into a private temporary folder: CSV through its
 * standard output, a workbook to a path passed as an argument, messages to a file of their own.
 * The calling thread waits for the child up to a deadline, and a failure on the way becomes a 500
 * reply with the reason. The folder is removed when runReportDownload returns, by whichever path.
 */
#include "serve/report_downloads.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace dozovu::serve {
namespace {

constexpr int kDeadlineSeconds = 120;

// A private folder for the report's files, removed with what is in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is not an absolute path is ignored. mkdtemp replaces the X's in place, so
    // path_ then holds the real name; an empty path_ marks failure.
    path_ = std::string(base != nullptr && *base == '/' ? base : "/tmp") + "/dozovu-serve.XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) path_.clear();
  }
  ~TemporaryFolder() {
    if (path_.empty()) return;
    // rmdir removes only an empty folder, so a file the report newly leaves there must be named
    // here as well.
    for (const char* name : {"out", "err", "report.xlsx"}) unlink((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  bool made() const { return !path_.empty(); }
  std::string at(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

Reply failed(const std::string& why) {
  Reply r;
  r.status = 500;
  r.body = "prehled se nepodarilo vytvorit: " + why + "\n";
  return r;
}

// Gives at most the first 4096 bytes, and an empty text when the file cannot be opened or read;
// the caller then puts its own words in place.
std::string readSome(const std::string& path) {
  std::string text(4096, '\0');
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  ssize_t n = read(fd, text.data(), text.size());
  close(fd);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

}  // namespace

Reply runReportDownload(const std::string& program, const std::string& record, Download what) {
  TemporaryFolder folder;
  if (!folder.made())
    return failed(std::string("docasnou slozku nelze vytvorit: ") + std::strerror(errno));
  std::string xlsx = folder.at("report.xlsx");
  std::vector<std::string> args = {program, "--report", record};
  switch (what) {
    case Download::kReportCsv:
      args.emplace_back("--csv");
      break;
    case Download::kAnswersCsv:
      args.emplace_back("--answers");
      args.emplace_back("--csv");
      break;
    case Download::kReportXlsx:
      args.emplace_back("--xlsx");
      args.push_back(xlsx);
      break;
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers lead into the strings of args, so args must not change from here until the child
  // is started.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = folder.at("out"), err = folder.at("err");
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  // The server's signal mask (SIGINT and SIGTERM held for its own wait) is
  // not the report's.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number, so errno is not consulted here.
  if (spawned != 0) return failed(std::strerror(spawned));

  int status = 0;
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  for (;;) {
    // Asks without blocking, about every 20 ms, so that the deadline can be checked between asks.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return failed(std::strerror(errno));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Only whole seconds are compared: started at 10.9, the child is stopped from 131.0 on, after
    // 120.1 seconds; started at 10.0, after 121.
    if (now.tv_sec - started.tv_sec > kDeadlineSeconds) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise stay behind as a zombie.
      waitpid(pid, &status, 0);
      return failed("trval dele nez dve minuty");
    }
    timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
  // An end by a signal counts as a failure just as a nonzero exit code does.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string message = readSome(err);
    return failed(message.empty() ? "skoncil chybou" : message);
  }

  std::string result = what == Download::kReportXlsx ? xlsx : out;
  int fd = ::open(result.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return failed("jeho vystup nelze precist");
  }
  Reply r;
  // An unlinked file stays readable through a descriptor opened before, so the descriptor is
  // passed on and not closed here.
  r.fd = fd;  // open still when the folder goes
  r.fdSize = static_cast<std::uint64_t>(st.st_size);
  switch (what) {
    case Download::kReportCsv:
      r.type = "text/csv; charset=utf-8";
      r.headers.emplace_back("Content-Disposition", "attachment; filename=\"report.csv\"");
      break;
    case Download::kAnswersCsv:
      r.type = "text/csv; charset=utf-8";
      r.headers.emplace_back("Content-Disposition", "attachment; filename=\"answers.csv\"");
      break;
    case Download::kReportXlsx:
      r.type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
      r.headers.emplace_back("Content-Disposition", "attachment; filename=\"report.xlsx\"");
      break;
  }
  return r;
}

}  // namespace dozovu::serve
