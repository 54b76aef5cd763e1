// How long a Down key takes to show: from writing ESC [ B to the pty until
// the first byte of the redrawn list comes back, in the proverb list of
// item 61 (ten entries of 38 cells). Beside it, in the same run and measured
// the same way, a raw-mode echo program: what is left after taking its
// figures off is the program's own share. Keys alternate between the two;
// each key is sent only after the previous answer has wholly arrived.
// After the Down keys, Enter answers items 61 to 69: from Enter to the first
// byte of the next item's screen. With --record FILE a second instance keeps
// its record in FILE beside the first, takes the same keys in turn and is
// measured the same way.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testkit/pty_session.h"

namespace {

using dozovu::testkit::Clock;
using dozovu::testkit::PtySession;

constexpr std::string_view kDown = "\x1b[B";
constexpr int kListTop = 12;
constexpr int kListRows = 10;
constexpr int kListLeft = 20;

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// The entry drawn light grey on black; the others are black on grey.
int highlighted(const dozovu::testkit::VtScreen& s) {
  for (int r = kListTop; r < kListTop + kListRows; ++r) {
    int bg = s.at(r, kListLeft).bg;
    if (bg == 0 || bg == -1) return r - kListTop + 1;
  }
  return 0;
}

struct Reply {
  double firstUs = NAN;  // first byte back
  double lastUs = NAN;   // last byte of the answer
};

// Sends `key` and spins on the non-blocking master until the first byte is
// back; no sleep in between, so the reader's own wake-up is not measured.
bool gSpin = false;

Reply roundTrip(PtySession& p, std::string_view key, std::size_t expected, int quietMs) {
  Reply r;
  p.takeChunks();
  auto sent = Clock::now();
  p.send(key);
  std::size_t got = 0;
  while (got == 0) {
    got = p.readOnce(gSpin ? 0 : 500);
    if (got == 0 && (p.gone() || Clock::now() - sent > std::chrono::milliseconds(500))) return r;
  }
  // Then drain: the expected count, or `quietMs` without output.
  while (expected == 0 || got < expected) {
    std::size_t n = p.readOnce(quietMs);
    if (n == 0) break;
    got += n;
  }
  auto chunks = p.takeChunks();
  r.firstUs = micros(chunks.front().at - sent);
  r.lastUs = micros(chunks.back().at - sent);
  return r;
}

struct Stats {
  double median, p90, p99, max;
};
Stats statsOf(std::vector<double> v) {
  return Stats{dozovu::testkit::percentile(v, 0.5), dozovu::testkit::percentile(v, 0.9),
               dozovu::testkit::percentile(v, 0.99), dozovu::testkit::percentile(v, 1.0)};
}

void row(const char* name, const Stats& s, std::size_t n) {
  std::printf("%-36s %9.1f %9.1f %9.1f %9.1f %8zu\n", name, s.median, s.p90, s.p99, s.max, n);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string record;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--record") {
      record = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  }
  int keys = !args.empty() ? std::atoi(args[0].c_str()) : 1000;
  if (keys < 10) keys = 10;
  gSpin = args.size() > 1 && args[1] == "spin";

  PtySession echo(std::vector<std::string>{RAW_ECHO_BIN});
  if (!echo.waitForText("R", 5)) {
    std::fprintf(stderr, "raw_echo did not start\n");
    return 1;
  }
  PtySession prog(dozovu::testkit::programArgv());
  // With --record, a second instance keeps a record and takes the same keys.
  std::unique_ptr<PtySession> rec;
  if (!record.empty()) {
    std::vector<std::string> argv = dozovu::testkit::programArgv();
    argv.insert(argv.end(), {"--record", record});
    rec = std::make_unique<PtySession>(argv);
  }
  for (PtySession* p : {&prog, rec.get()}) {
    if (p == nullptr) continue;
    if (!dozovu::testkit::toFirstItem(*p) || !dozovu::testkit::answerUpTo(*p, 1, 61)) {
      std::fprintf(stderr, "could not reach item 61\n");
      return 1;
    }
    p->readUntilQuiet(300);
  }

  // One Down key to a program in the list: false when the answer carried a
  // clock redraw or did not come.
  struct Trip {
    Reply reply;
    bool clean = false;
    bool moved = false;
  };
  auto down = [](PtySession& p) {
    Trip t;
    // Anything in flight (a clock redraw) is drained first.
    if (p.readOnce(0) > 0) p.readUntilQuiet(2);
    std::string clockBefore = p.screen().rowText(1);
    int from = highlighted(p.screen());
    t.reply = roundTrip(p, kDown, 0, 2);
    t.clean = !std::isnan(t.reply.firstUs) && p.screen().rowText(1) == clockBefore;
    t.moved = highlighted(p.screen()) == from % kListRows + 1;
    return t;
  };

  std::vector<double> echoFirst, progFirst, progLast, recFirst;
  int clockHits = 0, wrongMoves = 0, lost = 0;
  int warmup = 50;
  long long echoCpu0 = dozovu::testkit::cpuNanos(echo.pid()),
            progCpu0 = dozovu::testkit::cpuNanos(prog.pid());
  int sent = 0;
  for (int attempt = 0;
       progFirst.size() < static_cast<std::size_t>(keys) && attempt < 3 * keys + warmup;
       ++attempt) {
    Reply e = roundTrip(echo, kDown, kDown.size(), 5);
    ++sent;
    // Each instance takes its key first every other time.
    Trip r, q;
    if (rec && attempt % 2 == 1) {
      q = down(*rec);
      r = down(prog);
    } else {
      r = down(prog);
      q = rec ? down(*rec) : r;
    }
    if (std::isnan(r.reply.firstUs) || std::isnan(q.reply.firstUs) || std::isnan(e.firstUs)) {
      ++lost;
      continue;
    }
    if (attempt < warmup) continue;
    // A clock redraw in the answer: its first byte may be the clock's.
    if (!r.clean || !q.clean) {
      ++clockHits;
      continue;
    }
    if (!r.moved || !q.moved) ++wrongMoves;
    echoFirst.push_back(e.firstUs);
    progFirst.push_back(r.reply.firstUs);
    progLast.push_back(r.reply.lastUs);
    recFirst.push_back(q.reply.firstUs);
  }

  double echoCpuUs =
      static_cast<double>(dozovu::testkit::cpuNanos(echo.pid()) - echoCpu0) / 1e3 / sent;
  double progCpuUs =
      static_cast<double>(dozovu::testkit::cpuNanos(prog.pid()) - progCpu0) / 1e3 / sent;

  Stats se = statsOf(echoFirst), sp = statsOf(progFirst), sl = statsOf(progLast);
  std::printf("%-36s %9s %9s %9s %9s %8s\n", "Down key round trip, us", "median", "p90", "p99",
              "max", "keys");
  row("raw echo, first byte", se, echoFirst.size());
  row("dozovu proverb list, first byte", sp, progFirst.size());
  row("dozovu proverb list, last byte", sl, progLast.size());
  Stats sr{};
  if (rec) {
    sr = statsOf(recFirst);
    row("dozovu with --record, first byte", sr, recFirst.size());
  }
  std::printf("CPU per key (schedstat): raw echo %.1f us, dozovu %.1f us\n", echoCpuUs, progCpuUs);
  double share = sp.median - se.median;
  double p99Above = sp.p99 - se.p99;
  std::printf("program's own share (median difference): %.1f us (target under 20)\n", share);
  std::printf("p99 above the echo's p99:                %.1f us (target under 200)\n", p99Above);
  std::printf("(%d keys dropped for a clock redraw in the answer, %d lost, %d wrong moves)\n",
              clockHits, lost, wrongMoves);
  bool ok = progFirst.size() == static_cast<std::size_t>(keys) && wrongMoves == 0 && share < 20 &&
            p99Above < 200;

  // Each Enter judges an item; a record's line is written once the next
  // screen is out. Enters alternate between the two instances, each first
  // every other time.
  std::vector<double> enterFirst, recEnterFirst;
  for (int item = 61; item < 70; ++item) {
    PtySession* order[2] = {&prog, rec.get()};
    if (rec && item % 2 == 1) std::swap(order[0], order[1]);
    for (PtySession* p : order) {
      if (p == nullptr) continue;
      // Well after the last answer: a record's fsync of the item before is over.
      p->readUntilQuiet(20);
      Reply r = roundTrip(*p, "\r", 0, 2);
      if (!p->waitForText(dozovu::testkit::itemHeader(item + 1), 2)) {
        std::fprintf(stderr, "item %d did not follow\n", item + 1);
        return 1;
      }
      if (!std::isnan(r.firstUs)) (p == &prog ? enterFirst : recEnterFirst).push_back(r.firstUs);
    }
  }
  Stats se2 = statsOf(enterFirst);
  row("Enter to the next item, first byte", se2, enterFirst.size());
  if (rec) {
    Stats sr2 = statsOf(recEnterFirst);
    row("the same with --record", sr2, recEnterFirst.size());
    double ratio = sr.median / sp.median;
    std::printf("Down key with --record / without (medians): %.3f (target at most 1.10)\n", ratio);
    std::printf("Enter with --record / without (medians):    %.3f\n", sr2.median / se2.median);
    ok = ok && ratio <= 1.10;
  }
  return ok ? 0 : 3;
}
