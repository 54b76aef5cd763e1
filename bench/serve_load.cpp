// The class server under a class's load, on the loopback: CANDIDATES pages
// post their runs at once, each run's lines in the order written, one post
// in flight per page and the lines written meanwhile in the next (batches
// of 1 to 4 lines), as the page sends them. The lines are those of real
// runs: the program itself run on the headless backend with the record's
// writer (a whole test answered right, one half right then time out, one
// quit at the menu, one broken off after a pause), each page's copy with
// a new run id and its candidate's id.
//
//   serve_load [--candidates N] [--restart] [--check] [--program PATH]
//   serve_load [--candidates N] --peer
//
// --peer measures the README's few lines of Python in the same way: a
// receiver that appends each body to a file (no token, no repeats dropped,
// no fsync), for comparison.
// --restart SIGKILLs the server once half the lines are in and starts it
// again on the same port and files; the pages resend what got no 2xx.
// Prints lines per second, the time to a 2xx (p50, p99), the server's peak
// RSS. --check (the CI test) exits 1 unless the record holds every
// (run, seq) sent exactly once and nothing else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/recorded_run.h"
#include "console/headless_platform.h"
#include "record/record_sink.h"
#include "record/run_recorder.h"
#include "testkit/scripts.h"

namespace {

using Clock = std::chrono::steady_clock;

class MemorySink final : public dozovu::record::RecordSink {
 public:
  bool append(std::string_view line) override {
    lines.emplace_back(line);
    return true;
  }
  void prepareLast(std::string_view) override {}
  void clearLast() override {}
  std::string fault() const override { return ""; }
  std::vector<std::string> lines;
};

// One run of the program, recorded: its lines.
std::vector<std::string> recordedRun(int kind) {
  dozovu::HeadlessPlatform p;
  switch (kind) {
    case 0:  // every item answered right, the rating, the farewell
      dozovu::testkit::scriptRightUpTo(p, 81);
      p.after(20).keys(" ").after(1).keys("x");
      break;
    case 1:  // half right, then the time runs out
      dozovu::testkit::scriptRightUpTo(p, 41);
      p.after(2400).keys(" ").after(1).keys("x");
      break;
    case 2:  // the menu's second entry
      p.after(1).keys("x").after(1).key(dozovu::Key::kDown).keys("\r").after(1).keys("x");
      break;
    default:  // a pause, then Ctrl+C
      dozovu::testkit::scriptRightUpTo(p, 11);
      p.pause(3).after(1).keys("\x03");
      break;
  }
  MemorySink sink;
  dozovu::record::RunInfo info;
  info.version = "1.0.0";
  info.runId = "TEMPLATE-RUN";
  info.candidate = "TEMPLATE-CANDIDATE";
  info.startedUtc = "2026-12-31T08:00:00Z";
  info.startedLocal = "2026-12-31T09:00:00+01:00";
  info.host = "ucebna";
  info.columns = 80;
  info.rows = 25;
  info.term = "xterm-256color";
  dozovu::record::RunRecorder recorder(sink, info, [&p] { return p.now(); });
  if (!recorder.begin()) return {};
  try {
    dozovu::app::runRecorded(p, recorder);
  } catch (const dozovu::ScriptEnd&) {
    // The script's keys ran out: the run stops where it stood.
  }
  return sink.lines;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string uuid(std::mt19937_64& random) {
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id.push_back('-');
    id.push_back(hex[random() % 16]);
  }
  return id;
}

// A keep-alive connection to the server, with the smallest HTTP/1.1 a
// client needs (a benchmark's client, not a server's parser).
class Connection {
 public:
  explicit Connection(int port) : port_(port) {}
  ~Connection() { drop(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The status of one POST, or 0 when the connection failed.
  int post(const std::string& path, const std::string& body) {
    if (fd_ < 0 && !connectNow()) return 0;
    std::string request = "POST " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                          "text/plain;charset=utf-8\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!sendAll(request)) return fail();
    std::string head;
    char buffer[4096];
    std::size_t end = std::string::npos;
    while ((end = head.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return fail();
      head.append(buffer, static_cast<std::size_t>(n));
    }
    int status = std::atoi(head.c_str() + 9);
    std::size_t length = 0;
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::size_t at = lower.find("content-length:");
    if (at != std::string::npos) length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    std::size_t have = head.size() - end - 4;
    while (have < length) {
      ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, length - have), 0);
      if (n <= 0) return fail();
      have += static_cast<std::size_t>(n);
    }
    if (lower.find("connection: close") != std::string::npos || lower.rfind("http/1.0", 0) == 0)
      drop();
    return status;
  }

 private:
  bool connectNow() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      drop();
      return false;
    }
    return true;
  }
  bool sendAll(std::string_view text) const {
    while (!text.empty()) {
      ssize_t n = send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  int fail() {
    drop();
    return 0;
  }
  void drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int port_;
  int fd_ = -1;
};

int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(2);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

struct Server {
  pid_t pid = -1;
  std::map<std::string, std::string> tokens;  // candidate -> token
};

// Starts the server and reads its links (one line each, the admin's first).
// The README's receiver, on `port`.
Server startPeer(int port, const std::string& dir, std::size_t candidates) {
  std::ofstream(dir + "/receiver.py")
      << "import sys\n"
         "from http.server import BaseHTTPRequestHandler, HTTPServer\n"
         "class Receiver(BaseHTTPRequestHandler):\n"
         "    def do_POST(self):\n"
         "        body = self.rfile.read(int(self.headers[\"Content-Length\"]))\n"
         "        with open(\"runs.jsonl\", \"ab\") as f:\n"
         "            f.write(body)\n"
         "        self.send_response(204)\n"
         "        self.send_header(\"Access-Control-Allow-Origin\", \"*\")\n"
         "        self.end_headers()\n"
         "    def log_message(self, *args):\n"
         "        pass\n"
         "HTTPServer((\"127.0.0.1\", int(sys.argv[1])), Receiver).serve_forever()\n";
  Server server;
  server.pid = fork();
  if (server.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::string p = std::to_string(port);
    execlp("python3", "python3", "receiver.py", p.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until it listens.
  for (int i = 0; i < 500; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (std::size_t i = 0; i < candidates; ++i) server.tokens["K-" + std::to_string(1000 + i)] = "-";
  return server;
}

Server startServer(const std::string& program, int port, const std::string& dir,
                   std::size_t candidates) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  Server server;
  server.pid = fork();
  if (server.pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::string listen = "127.0.0.1:" + std::to_string(port);
    execl(program.c_str(), program.c_str(), "--serve", listen.c_str(), "--record",
          (dir + "/runs.jsonl").c_str(), "--candidates", (dir + "/class.txt").c_str(), "--site",
          (dir + "/site").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* links = fdopen(out[0], "r");
  char line[1024];
  while (server.tokens.size() < candidates + 1 && std::fgets(line, sizeof line, links) != nullptr) {
    std::string text(line);
    std::size_t tab = text.find('\t'), t = text.rfind('=');
    if (tab == std::string::npos || t == std::string::npos) continue;
    server.tokens[text.substr(0, tab)] = text.substr(t + 1, text.find('\n') - t - 1);
  }
  fclose(links);
  if (server.tokens.size() < candidates + 1) {
    std::fprintf(stderr, "serve_load: the server printed %zu links\n", server.tokens.size());
    std::exit(2);
  }
  return server;
}

long peakRssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

std::string defaultProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "dozovu").string();
}

}  // namespace

int run(int argc, char** argv) {
  std::size_t candidates = 300;
  bool restart = false, check = false, peer = false;
  std::string program = defaultProgram();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--candidates" && i + 1 < argc) {
      candidates = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--restart") {
      restart = true;
    } else if (arg == "--peer") {
      peer = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: serve_load [--candidates N] [--restart] [--check] [--program PATH]\n");
      return 2;
    }
  }
  std::vector<std::vector<std::string>> templates;
  for (int kind = 0; kind < 4; ++kind) {
    templates.push_back(recordedRun(kind));
    if (templates.back().size() < 2) {
      std::fprintf(stderr, "serve_load: recorded run %d has %zu lines\n", kind,
                   templates.back().size());
      return 2;
    }
  }

  char folder[] = "/tmp/dozovu-serve-load.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  std::string dir = folder;
  std::filesystem::create_directories(dir + "/site");
  std::ofstream(dir + "/site/index.html") << "<!doctype html>";
  // Each page: its candidate, a new run id, the lines of one of the runs.
  std::mt19937_64 random(20261231);
  struct Page {
    std::string candidate, run;
    std::vector<std::string> lines;
  };
  std::vector<Page> pages(candidates);
  std::size_t totalLines = 0;
  {
    std::ofstream list(dir + "/class.txt");
    for (std::size_t i = 0; i < candidates; ++i) {
      Page& page = pages[i];
      page.candidate = "K-" + std::to_string(1000 + i);
      page.run = uuid(random);
      list << page.candidate << "\n";
      // Mostly whole tests, as a class takes them.
      const std::vector<std::string>& t = templates[i % 10 < 6 ? 0 : i % 10 < 8 ? 1 : i % 10 - 6];
      for (const std::string& line : t) {
        page.lines.push_back(replaced(replaced(line, "TEMPLATE-RUN", page.run),
                                      "TEMPLATE-CANDIDATE", page.candidate));
      }
      totalLines += page.lines.size();
    }
  }

  int port = freePort();
  if (peer && (restart || check)) {
    std::fprintf(stderr, "serve_load: --peer keeps repeats and has no restart\n");
    return 2;
  }
  Server server =
      peer ? startPeer(port, dir, candidates) : startServer(program, port, dir, candidates);
  std::atomic<std::size_t> delivered{0};
  std::atomic<bool> restarted{!restart};
  std::mutex timesMutex;
  std::vector<double> times;  // ms from sending a post to its 2xx
  std::atomic<std::size_t> retries{0};
  auto began = Clock::now();
  std::vector<std::thread> threads;
  std::mutex restartMutex;
  for (std::size_t i = 0; i < candidates; ++i) {
    threads.emplace_back([&, i] {
      Page& page = pages[i];
      std::string path = "/collect?t=" + server.tokens.at(page.candidate);
      std::mt19937 local(static_cast<unsigned>(i));
      Connection connection(port);
      std::vector<double> mine;
      std::size_t next = 0;
      int backoff = 5;
      while (next < page.lines.size()) {
        std::size_t count = std::min<std::size_t>(1 + local() % 4, page.lines.size() - next);
        std::string body;
        for (std::size_t k = 0; k < count; ++k) body += page.lines[next + k] + "\n";
        auto sent = Clock::now();
        int status = connection.post(path, body);
        if (status >= 200 && status < 300) {
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
          next += count;
          backoff = 5;
          std::size_t now = delivered.fetch_add(count) + count;
          if (!restarted.load() && now >= totalLines / 2) {
            std::lock_guard lock(restartMutex);
            if (!restarted.exchange(true)) {
              kill(server.pid, SIGKILL);
              waitpid(server.pid, nullptr, 0);
              server.pid = startServer(program, port, dir, candidates).pid;
            }
          }
          continue;
        }
        if (status >= 400 && status < 500) {
          std::fprintf(stderr, "serve_load: page %zu refused (%d)\n", i, status);
          std::exit(1);
        }
        // Down or a storage fault: the same lines again, after a while.
        ++retries;
        std::this_thread::sleep_for(std::chrono::milliseconds(backoff));
        backoff = std::min(backoff * 2, 500);
      }
      std::lock_guard lock(timesMutex);
      times.insert(times.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& t : threads) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  long rss = peakRssKib(server.pid);
  kill(server.pid, SIGTERM);
  int status = 0;
  waitpid(server.pid, &status, 0);

  std::sort(times.begin(), times.end());
  auto at = [&](double q) {
    return times.empty()
               ? 0.0
               : times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1))];
  };
  std::printf(
      "serve_load%s: %zu pages, %zu lines in %zu posts%s: %.2f s, %.0f lines/s, "
      "to a 2xx p50 %.2f ms p99 %.2f ms, %zu retries, server peak RSS %ld KiB\n",
      peer ? " (peer: the README's Python receiver)" : "", candidates, totalLines, times.size(),
      restart ? " (server SIGKILLed and restarted)" : "", seconds,
      static_cast<double>(totalLines) / seconds, at(0.5), at(0.99), retries.load(), rss);

  int result = 0;
  if (check) {
    std::map<std::pair<std::string, long>, int> seen;
    std::ifstream record(dir + "/runs.jsonl");
    std::size_t lines = 0;
    for (std::string line; std::getline(record, line);) {
      ++lines;
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded() || !j.contains("run") || !j.contains("seq") || !j.contains("received")) {
        std::fprintf(stderr, "serve_load: a line not as posted: %s\n", line.c_str());
        result = 1;
        continue;
      }
      ++seen[{j["run"].get<std::string>(), j["seq"].get<long>()}];
    }
    std::size_t expected = 0;
    for (const Page& page : pages) {
      for (std::size_t s = 1; s <= page.lines.size(); ++s, ++expected) {
        int n = seen[{page.run, static_cast<long>(s)}];
        if (n != 1) {
          std::fprintf(stderr, "serve_load: run %s seq %zu is in the record %d times\n",
                       page.run.c_str(), s, n);
          result = 1;
        }
      }
    }
    if (lines != expected || seen.size() != expected) {
      std::fprintf(stderr, "serve_load: %zu lines in the record, %zu sent\n", lines, expected);
      result = 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "serve_load: the server's status on SIGTERM: %d\n", status);
      result = 1;
    }
    if (result == 0) std::printf("serve_load: every (run, seq) exactly once\n");
  }
  std::filesystem::remove_all(dir);
  return result;
}

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serve_load: %s\n", e.what());
    return 2;
  }
}
