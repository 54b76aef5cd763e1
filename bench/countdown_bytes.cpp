// Bytes the program writes to its terminal for one countdown redraw while
// nothing else changes: in a choice list (cursor hidden) and in an answer
// field (cursor shown, so it must be put back), and how many writes each took.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "testkit/pty_session.h"

namespace {

struct Figures {
  std::size_t redraws = 0;
  std::size_t medianBytes = 0;
  std::size_t maxBytes = 0;
  std::size_t fullScreenBytes = 0;
};

// Chunks that arrive less than 20 ms apart belong to one redraw.
Figures redraws(const std::vector<dozovu::testkit::Chunk>& chunks) {
  std::vector<std::size_t> sizes;
  std::size_t writes = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0 && chunks[i].at - chunks[i - 1].at < std::chrono::milliseconds(20)) {
      sizes.back() += chunks[i].bytes.size();
    } else {
      sizes.push_back(chunks[i].bytes.size());
    }
    ++writes;
  }
  Figures f;
  f.redraws = sizes.size();
  if (sizes.empty()) return f;
  std::sort(sizes.begin(), sizes.end());
  f.medianBytes = sizes[sizes.size() / 2];
  f.maxBytes = sizes.back();
  if (writes != sizes.size())
    std::printf("  note: %zu reads for %zu redraws\n", writes, sizes.size());
  return f;
}

std::size_t total(const std::vector<dozovu::testkit::Chunk>& chunks) {
  std::size_t n = 0;
  for (const auto& c : chunks) n += c.bytes.size();
  return n;
}

}  // namespace

int main() {
  dozovu::testkit::PtySession s(dozovu::testkit::programPath(), "xterm-256color");
  if (!dozovu::testkit::toInstructions(s)) {
    std::fprintf(stderr, "the program did not reach its instructions\n");
    return 1;
  }
  s.send("\r");
  std::size_t firstScreen = total(s.collect(0.5));
  s.collect(1.0);
  Figures list = redraws(s.collect(10.0));

  // Ten Enters answer items 1 to 10; after the group pause item 11's field waits.
  for (int i = 0; i < 10; ++i) s.send("\r");
  s.collect(3.5);
  Figures field = redraws(s.collect(10.0));

  std::printf("%-40s %8s %8s %8s\n", "countdown redraw", "redraws", "median", "max");
  std::printf("%-40s %8zu %8zu %8zu\n", "choice list (cursor hidden)", list.redraws,
              list.medianBytes, list.maxBytes);
  std::printf("%-40s %8zu %8zu %8zu\n", "answer field (cursor shown)", field.redraws,
              field.medianBytes, field.maxBytes);
  std::printf("%-40s %8zu\n", "first item screen, whole", firstScreen);
  std::printf("(targets: at most 4 bytes in a list, 16 in a field)\n");
  return list.medianBytes <= 4 && field.medianBytes <= 16 ? 0 : 3;
}
