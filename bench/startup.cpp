// Start-up: the time from fork/exec to the first whole screen, and the peak
// memory (VmHWM) once it is shown, for the program and, in the same rounds,
// for two common dialog-box programs showing a message box. Every run is a
// fresh process on a fresh pty; the programs take turns, so that a busy
// moment of the machine falls on all of them alike.
//
// "Whole screen": the terminal model shows what it shows once the program
// has gone quiet (taken from a first run of each program); the time is that
// of the read that completed it. For the program that is its title, whose
// credit on the last row is drawn last.
//
//   startup [rounds] [runs]   rounds of runs (default 5 of 20), each run
//                             one of every program in turn
//   startup --smaps           where each program's resident pages come from
//                             at its first whole screen (/proc/PID/smaps)
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/glyphs.h"
#include "testkit/pty_session.h"

namespace {

// Row 25 of the title: the credit at column 5 of the 40-column screen, each
// character in its fullwidth form over two terminal columns, a blank as two.
std::string creditRow() {
  std::string row(8, ' ');
  for (char c : std::string(DOZOVU_CREDIT_TEXT)) {
    const auto wide = dozovu::fullwidthGlyphOf(static_cast<std::uint8_t>(c));
    row += wide ? dozovu::utf8Of(*wide) : std::string("  ");
  }
  return row;
}

double ms(dozovu::testkit::Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Subject {
  std::string name;
  std::vector<std::string> argv;
  std::optional<dozovu::testkit::VtScreen> whole;  // its first whole screen
};

// The peers show the same message box; their own minimal screen.
std::vector<std::string> messageBox(const std::string& program) {
  return {program, "--msgbox", "Test inteligence: stisknete Enter.", "8", "40"};
}

bool sameScreen(const dozovu::testkit::VtScreen& a, const dozovu::testkit::VtScreen& b) {
  return dozovu::testkit::VtScreen::diff(a, b).cells == 0;
}

// A first run: the screen once the program has been quiet for 300 ms.
bool learnWholeScreen(Subject& s) {
  dozovu::testkit::PtySession p(s.argv);
  if (p.readUntilQuiet(300) == 0 || p.gone()) return false;
  s.whole = p.screen();
  p.finish();
  return true;
}

struct Run {
  double wholeMs = 0;
  double hwmKb = 0;
  double cpuMs = 0;  // the process's CPU time up to then (schedstat)
};

// One fresh run up to the whole screen; `atWhole` sees it there.
template <typename AtWhole>
std::optional<Run> runOnce(const Subject& s, AtWhole atWhole) {
  dozovu::testkit::PtySession p(s.argv);
  if (!p.readUntil([&] { return sameScreen(*s.whole, p.screen()); }, 5)) return std::nullopt;
  auto chunks = p.takeChunks();
  if (chunks.empty()) return std::nullopt;
  Run r;
  r.wholeMs = ms(chunks.back().at - p.forkedAt());
  r.hwmKb = static_cast<double>(dozovu::testkit::statusKb(p.pid(), "VmHWM"));
  r.cpuMs = static_cast<double>(dozovu::testkit::cpuNanos(p.pid())) / 1e6;
  atWhole(p.pid());
  p.finish();
  return r;
}

// Resident kB by mapping (the file's name, or [heap], [stack], [anon]...) and
// by its permissions, which tell the segments apart.
struct Segment {
  long long sizeKb = 0;
  long long rssKb = 0;
  long long anonKb = 0;  // private pages not backed by the file any more
};
using SmapsTable = std::map<std::string, std::map<std::string, Segment>>;

SmapsTable readSmaps(pid_t pid) {
  SmapsTable t;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  Segment* cur = nullptr;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (first.empty()) continue;
    if (first.back() != ':') {  // a mapping's header: range perms offset dev inode [path]
      std::string perms, offset, dev, inode, path;
      ls >> perms >> offset >> dev >> inode;
      std::getline(ls >> std::ws, path);
      if (path.empty()) path = "[anon]";
      auto slash = path.rfind('/');
      if (slash != std::string::npos) path = path.substr(slash + 1);
      cur = &t[path][perms];
      continue;
    }
    if (cur == nullptr) continue;
    long long kb = 0;
    ls >> kb;
    if (first == "Size:") cur->sizeKb += kb;
    if (first == "Rss:") cur->rssKb += kb;
    if (first == "Anonymous:") cur->anonKb += kb;
  }
  return t;
}

// One line per mapping, largest first: its resident kB per segment
// (r--p, r-xp, rw-p...), all of them, and how much is anonymous.
void printSmaps(const std::string& name, const SmapsTable& t, double hwm) {
  std::printf("\n%s at its first whole screen: VmHWM %.0f kB\n", name.c_str(), hwm);
  std::printf("  %-26s %6s %6s  %s\n", "mapping", "rss", "anon", "rss by segment");
  std::vector<std::pair<long long, std::string>> order;
  for (const auto& [path, segs] : t) {
    long long rss = 0;
    for (const auto& [perms, seg] : segs) rss += seg.rssKb;
    if (rss > 0) order.emplace_back(rss, path);
  }
  std::sort(order.rbegin(), order.rend());
  long long total = 0, totalAnon = 0;
  for (const auto& [rss, path] : order) {
    std::string segments;
    long long anon = 0;
    for (const auto& [perms, seg] : t.at(path)) {
      if (seg.rssKb == 0) continue;
      segments += " " + perms + " " + std::to_string(seg.rssKb) + "/" + std::to_string(seg.sizeKb);
      anon += seg.anonKb;
    }
    std::printf("  %-26s %6lld %6lld %s\n", path.c_str(), rss, anon, segments.c_str());
    total += rss;
    totalAnon += anon;
  }
  std::printf("  %-26s %6lld %6lld  (resident/size per segment)\n", "total", total, totalAnon);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smaps = argc > 1 && std::string(argv[1]) == "--smaps";
  const int rounds = !smaps && argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int runs = !smaps && argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

  std::vector<Subject> subjects{{"dozovu", dozovu::testkit::programArgv(), {}},
                                {"dialog --msgbox", messageBox("/usr/bin/dialog"), {}},
                                {"whiptail --msgbox", messageBox("/usr/bin/whiptail"), {}}};
  for (auto& s : subjects) {
    if (access(s.argv[0].c_str(), X_OK) != 0) {
      std::fprintf(stderr, "%s: not found (tools/install-deps.sh tests installs it)\n",
                   s.argv[0].c_str());
      return 1;
    }
    if (!learnWholeScreen(s)) {
      std::fprintf(stderr, "%s: no screen\n", s.name.c_str());
      return 1;
    }
  }
  if (subjects[0].whole->rowText(25).rfind(creditRow(), 0) != 0) {
    std::fprintf(stderr, "dozovu: the first whole screen is not the title\n");
    return 1;
  }

  if (smaps) {
    for (const auto& s : subjects) {
      SmapsTable t;
      auto r = runOnce(s, [&](pid_t pid) { t = readSmaps(pid); });
      if (!r) return 1;
      printSmaps(s.name, t, r->hwmKb);
    }
    return 0;
  }

  // The floor: fork, exec and the first write of a minimal program.
  const Subject echo{"raw_echo", {RAW_ECHO_BIN}, {}};

  std::printf("%d rounds of %d runs each, the programs in turn; medians of each round\n", rounds,
              runs);
  std::printf("%-6s %-19s %9s %9s %9s %9s %9s\n", "round", "program", "ms", "CPU ms", "kB",
              "ms ratio", "kB ratio");
  // Per round: dozovu's time and peak RSS against each peer's.
  std::vector<double> timeRatio, memRatio, timeRatioW, memRatioW, ownMs, ownKb, ownCpu, echoMs;
  for (int round = 1; round <= rounds; ++round) {
    std::vector<std::vector<double>> t(subjects.size()), c(subjects.size()), m(subjects.size());
    std::vector<double> e, ec;
    for (int i = 0; i < runs; ++i) {
      for (std::size_t k = 0; k < subjects.size(); ++k) {
        auto r = runOnce(subjects[k], [](pid_t) {});
        if (!r) {
          std::fprintf(stderr, "%s: no whole screen\n", subjects[k].name.c_str());
          return 1;
        }
        t[k].push_back(r->wholeMs);
        c[k].push_back(r->cpuMs);
        m[k].push_back(r->hwmKb);
      }
      dozovu::testkit::PtySession p(echo.argv);
      if (p.waitForText("R", 5)) {
        e.push_back(ms(p.takeChunks().front().at - p.forkedAt()));
        ec.push_back(static_cast<double>(dozovu::testkit::cpuNanos(p.pid())) / 1e6);
      }
    }
    std::vector<double> mt, mm;
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      mt.push_back(dozovu::testkit::percentile(t[k], 0.5));
      mm.push_back(dozovu::testkit::percentile(m[k], 0.5));
    }
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      std::printf("%-6d %-19s %9.3f %9.3f %9.0f %9.3f %9.3f\n", round, subjects[k].name.c_str(),
                  mt[k], dozovu::testkit::percentile(c[k], 0.5), mm[k], mt[k] / mt[1],
                  mm[k] / mm[1]);
    }
    std::printf("%-6d %-19s %9.3f %9.3f  (to its first byte)\n", round, echo.name.c_str(),
                dozovu::testkit::percentile(e, 0.5), dozovu::testkit::percentile(ec, 0.5));
    timeRatio.push_back(mt[0] / mt[1]);
    memRatio.push_back(mm[0] / mm[1]);
    timeRatioW.push_back(mt[0] / mt[2]);
    memRatioW.push_back(mm[0] / mm[2]);
    ownMs.push_back(mt[0]);
    ownCpu.push_back(dozovu::testkit::percentile(c[0], 0.5));
    ownKb.push_back(mm[0]);
    echoMs.push_back(dozovu::testkit::percentile(e, 0.5));
  }
  const double tr = dozovu::testkit::percentile(timeRatio, 0.5);
  const double mr = dozovu::testkit::percentile(memRatio, 0.5);
  std::printf("\nmedian of the rounds: dozovu %.3f ms (CPU %.3f ms), %.0f kB; raw_echo %.3f ms\n",
              dozovu::testkit::percentile(ownMs, 0.5), dozovu::testkit::percentile(ownCpu, 0.5),
              dozovu::testkit::percentile(ownKb, 0.5), dozovu::testkit::percentile(echoMs, 0.5));
  std::printf("  against dialog:   time %.3f (target at most 0.8), peak RSS %.3f (at most 0.9)\n",
              tr, mr);
  std::printf("  against whiptail: time %.3f, peak RSS %.3f\n",
              dozovu::testkit::percentile(timeRatioW, 0.5),
              dozovu::testkit::percentile(memRatioW, 0.5));
  return tr <= 0.8 && mr <= 0.9 ? 0 : 3;
}
