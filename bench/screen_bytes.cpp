// Bytes the program writes for what changes on the screen, against what the
// change needs at the least: the bytes of the changed cells' glyphs plus one
// cursor address. For a Down key in the proverb list (the attributes of two
// 38-cell entries change), for a character typed into item 11's answer
// field, and for whole new screens, with the number of write() calls each
// took (syscw of /proc/PID/io) and the read chunks it came in.
// Changed cells are counted on a model of the terminal fed with the output.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/pty_session.h"

namespace {

using dozovu::testkit::Clock;
using dozovu::testkit::PtySession;
using dozovu::testkit::VtScreen;

// Output that arrives with gaps shorter than this is one burst.
constexpr int kGapMs = 5;

struct Burst {
  std::size_t bytes = 0;
  int chunks = 0;
  long long writes = 0;
  VtScreen before;
  VtScreen after;
};

// Sends `keys`, then reads for `seconds` (and to the end of a burst under
// way), cutting the output into bursts; each knows the screen before and
// after it and the write() calls the program made for it. The first
// baseline is taken before the keys go out: the answer can be complete
// before the first read.
std::vector<Burst> readBursts(PtySession& p, std::string_view keys, double seconds) {
  std::vector<Burst> out;
  VtScreen quietScreen = p.screen();
  long long quietWrites = dozovu::testkit::writeCalls(p.pid());
  p.send(keys);
  auto end = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  bool inBurst = false;
  Burst cur;
  for (;;) {
    std::size_t n = p.readOnce(inBurst ? kGapMs : 10);
    if (n > 0) {
      if (!inBurst) {
        cur = Burst{};
        cur.before = quietScreen;
        inBurst = true;
      }
      cur.bytes += n;
      ++cur.chunks;
      continue;
    }
    if (inBurst) {
      long long w = dozovu::testkit::writeCalls(p.pid());
      cur.writes = w - quietWrites;
      cur.after = p.screen();
      out.push_back(cur);
      inBurst = false;
      quietScreen = p.screen();
      quietWrites = w;
    }
    if (Clock::now() >= end || p.gone()) break;
  }
  return out;
}

std::size_t cursorAddressBytes(int row, int col) {
  return std::string("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H").size();
}

bool clockMoved(const Burst& b) {
  return b.before.rowText(1) != b.after.rowText(1);
}

struct Small {
  std::vector<double> bytes, floor, cells, writes;
  int dropped = 0;
};

// One key's answer: the first burst after it, unless the clock was redrawn in it.
void measureKey(PtySession& p, const std::string& key, Small& s) {
  auto bursts = readBursts(p, key, 0.08);
  if (bursts.empty() || clockMoved(bursts.front())) {
    ++s.dropped;
    return;
  }
  const Burst& b = bursts.front();
  VtScreen::Diff d = VtScreen::diff(b.before, b.after);
  s.bytes.push_back(static_cast<double>(b.bytes));
  s.floor.push_back(static_cast<double>(d.glyphBytes + cursorAddressBytes(d.firstRow, d.firstCol)));
  s.cells.push_back(d.cells);
  s.writes.push_back(static_cast<double>(b.writes));
}

bool smallRow(const char* name, Small s, double expectedCells) {
  double bytes = dozovu::testkit::percentile(s.bytes, 0.5);
  double floor = dozovu::testkit::percentile(s.floor, 0.5);
  double cells = dozovu::testkit::percentile(s.cells, 0.5);
  double writes = dozovu::testkit::percentile(s.writes, 0.5);
  double ratio = bytes / floor;
  std::printf("%-30s %6zu %8.0f %8.0f %8.0f %7.2f %8.0f\n", name, s.bytes.size(), cells, bytes,
              floor, ratio, writes);
  return cells == expectedCells && ratio <= 1.2;
}

struct Whole {
  const char* name;
  Burst burst;
};

bool wholeRow(const Whole& w) {
  VtScreen::Diff d = VtScreen::diff(w.burst.before, w.burst.after);
  double perCell = static_cast<double>(w.burst.bytes) / d.cells;
  double perGlyphByte = static_cast<double>(w.burst.bytes) / static_cast<double>(d.glyphBytes);
  std::printf("%-38s %7zu %7d %7zu %8.3f %8.3f %6d %6lld\n", w.name, w.burst.bytes, d.cells,
              d.glyphBytes, perCell, perGlyphByte, w.burst.chunks, w.burst.writes);
  return perCell <= 1.1 && w.burst.writes == 1;
}

// The largest burst in `seconds` after `keys`: a new screen among clock redraws.
Burst largest(PtySession& p, std::string_view keys, double seconds) {
  auto bursts = readBursts(p, keys, seconds);
  auto it = std::max_element(bursts.begin(), bursts.end(),
                             [](const Burst& a, const Burst& b) { return a.bytes < b.bytes; });
  return it == bursts.end() ? Burst{} : *it;
}

}  // namespace

int main(int argc, char** argv) {
  int keys = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;
  PtySession p(dozovu::testkit::programArgv());
  auto fail = [](const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
  };

  auto titleDrawn = [&] {
    return p.screen().rowText(25).find_first_not_of(' ') != std::string::npos;
  };
  if (!p.readUntil(titleDrawn, 5)) return fail("no title");
  p.readUntilQuiet(100);
  p.send(" ");
  if (!p.waitForText("Konec programu", 5)) return fail("no start menu");
  p.readUntilQuiet(100);

  std::vector<Whole> wholes;
  wholes.push_back({"instructions, after the start menu", largest(p, "\r", 0.3)});
  if (!p.screen().contains("Po precteni stlacte ENTER")) return fail("no instructions");
  wholes.push_back({"item 1 with group 1 intro", largest(p, "\r", 0.3)});
  if (!p.screen().contains(dozovu::testkit::itemHeader(1))) return fail("no item 1");

  if (!dozovu::testkit::answerUpTo(p, 1, 10)) return fail("no item 10");
  wholes.push_back({"item 11 with group 2 intro, after 10", largest(p, "\r", 2.6)});
  if (!p.screen().contains(dozovu::testkit::itemHeader(11))) return fail("no item 11");
  p.readUntilQuiet(100);

  Small typed;
  for (int i = 0; i < std::min(keys, 30); ++i)
    measureKey(p, std::string(1, static_cast<char>('0' + i % 10)), typed);

  // Item 11 is answered with what was typed; on to item 60.
  if (!dozovu::testkit::answerUpTo(p, 11, 60)) return fail("no item 60");
  wholes.push_back({"item 61 with group 7 intro, after 60", largest(p, "\r", 2.6)});
  if (!p.screen().contains(dozovu::testkit::itemHeader(61))) return fail("no item 61");
  p.readUntilQuiet(100);

  Small down;
  for (int i = 0; i < keys; ++i) measureKey(p, "\x1b[B", down);

  std::printf("%-30s %6s %8s %8s %8s %7s %8s\n", "per key (medians)", "keys", "cells", "bytes",
              "floor", "ratio", "writes");
  bool ok = smallRow("Down in the proverb list", down, 76);
  ok = smallRow("character in item 11's field", typed, 1) && ok;
  std::printf(
      "(floor: glyph bytes of the changed cells plus one cursor address; target ratio at most 1.2;"
      " %d and %d keys dropped for a clock redraw)\n\n",
      down.dropped, typed.dropped);

  std::printf("%-38s %7s %7s %7s %8s %8s %6s %6s\n", "whole screen", "bytes", "cells", "glyphB",
              "B/cell", "B/glyphB", "reads", "writes");
  for (const auto& w : wholes) ok = wholeRow(w) && ok;
  std::printf(
      "(cells: changed cells; glyphB: UTF-8 bytes of their glyphs; reads: chunks read, %d ms apart "
      "at "
      "most; writes: write() calls; targets: at most 1.1 bytes per changed cell, one write)\n",
      kGapMs);
  return ok ? 0 : 3;
}
