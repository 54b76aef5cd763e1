#include "testkit/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

PtySession::PtySession(const std::string& program, const std::string& term, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    setenv("TERM", term.c_str(), 1);
    unsetenv("NO_COLOR");
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

PtySession::~PtySession() {
  if (pid_ > 0) finish();
  if (master_ >= 0) close(master_);
}

void PtySession::send(const std::string& bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

std::vector<Chunk> PtySession::collect(double seconds) {
  std::vector<Chunk> out;
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  char buf[65536];
  for (;;) {
    auto now = Clock::now();
    if (now >= end) break;
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) continue;
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.push_back(Chunk{Clock::now(), std::string(buf, static_cast<std::size_t>(n))});
    seen_.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool PtySession::waitFor(const std::string& needle, double seconds) {
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (seen_.find(needle) == std::string::npos) {
    double left = std::chrono::duration<double>(end - Clock::now()).count();
    if (left <= 0) return false;
    collect(std::min(left, 0.05));
  }
  seen_.erase(0, seen_.find(needle) + needle.size());
  return true;
}

void PtySession::drain(double quietSeconds) {
  while (!collect(quietSeconds).empty()) {
  }
  seen_.clear();
}

int PtySession::finish() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  // Keep reading so the program is never blocked on a full pty.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    collect(0.02);
  }
  pid_ = -1;
  return status;
}

bool toInstructions(PtySession& s) {
  s.drain(0.5);
  s.send(" ");  // leave the title
  if (!s.waitFor("Start programu", 5)) return false;
  s.drain(0.3);
  s.send("\r");
  if (!s.waitFor("Po precteni", 5)) return false;
  s.drain(0.3);
  return true;
}

namespace {
std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
long long statusField(pid_t pid, const std::string& name) {
  std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  }
  return -1;
}
}  // namespace

long long cpuNanos(pid_t pid) {
  return std::atoll(slurp("/proc/" + std::to_string(pid) + "/schedstat").c_str());
}
long long voluntarySwitches(pid_t pid) { return statusField(pid, "voluntary_ctxt_switches"); }
long long peakRssKb(pid_t pid) { return statusField(pid, "VmHWM"); }

std::string programPath() {
  if (const char* p = std::getenv("DOZOVU_BIN")) return p;
  return DOZOVU_DEFAULT_BIN;
}

}  // namespace bench
