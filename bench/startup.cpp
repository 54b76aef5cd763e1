// Start-up: the time from fork/exec to the whole title screen (the credit on
// the last row is drawn last; the time is that of the read that completed
// it), and the peak memory (VmHWM) with the title shown. Many runs, each a
// fresh process on a fresh pty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const std::string expected = creditRow();
  std::vector<double> firstByte, title, hwm, rss;
  for (int i = 0; i < runs; ++i) {
    dozovu::testkit::PtySession p(dozovu::testkit::programArgv());
    bool shown = p.readUntil([&] { return p.screen().rowText(25).rfind(expected, 0) == 0; }, 5);
    auto chunks = p.takeChunks();
    if (!shown || chunks.empty()) {
      std::fprintf(stderr, "run %d: no title screen\n", i + 1);
      return 1;
    }
    firstByte.push_back(ms(chunks.front().at - p.forkedAt()));
    title.push_back(ms(chunks.back().at - p.forkedAt()));
    hwm.push_back(static_cast<double>(dozovu::testkit::statusKb(p.pid(), "VmHWM")));
    rss.push_back(static_cast<double>(dozovu::testkit::statusKb(p.pid(), "VmRSS")));
    p.finish();
  }
  // The floor: fork, exec and the first write of a minimal program.
  std::vector<double> echoFirst;
  for (int i = 0; i < runs; ++i) {
    dozovu::testkit::PtySession e(std::vector<std::string>{RAW_ECHO_BIN});
    if (!e.waitForText("R", 5)) continue;
    auto chunks = e.takeChunks();
    echoFirst.push_back(ms(chunks.front().at - e.forkedAt()));
  }
  auto row = [](const char* name, std::vector<double> v, const char* unit) {
    std::printf("%-34s %9.3f %9.3f %9.3f %9.3f  %s\n", name, dozovu::testkit::percentile(v, 0.0),
                dozovu::testkit::percentile(v, 0.5), dozovu::testkit::percentile(v, 0.9),
                dozovu::testkit::percentile(v, 1.0), unit);
  };
  std::printf("%-34s %9s %9s %9s %9s  (%d runs)\n", "start-up", "min", "median", "p90", "max",
              runs);
  row("raw_echo: fork to first byte", echoFirst, "ms");
  row("fork to first byte", firstByte, "ms");
  row("fork to whole title screen", title, "ms");
  row("peak RSS at the title (VmHWM)", hwm, "kB");
  row("RSS at the title (VmRSS)", rss, "kB");
  double medianTitle = dozovu::testkit::percentile(title, 0.5);
  double medianHwm = dozovu::testkit::percentile(hwm, 0.5);
  std::printf(
      "(targets: median under 3 ms, peak RSS under 3 MiB = 3072 kB; common dialog-box programs "
      "take\n"
      " about 3.5 ms and 3.2 to 3.9 MB on this machine)\n");
  return medianTitle < 3.0 && medianHwm < 3072 ? 0 : 3;
}
