#include "report/line_batches.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace dozovu::report {

BatchParser::BatchParser(unsigned threads) : pool_(threads, parse) {}

unsigned BatchParser::threadsHere() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1U, 1U, 4U);
}

std::unique_ptr<LineBatch> BatchParser::empty() {
  std::unique_ptr<LineBatch> batch = pool_.spare();
  batch->clear();
  return batch;
}

void BatchParser::submit(std::unique_ptr<LineBatch> batch) {
  // The last line's padding.
  batch->bytes.append(kLinePadding, ' ');
  pool_.submit(std::move(batch));
}

void BatchParser::parse(LineParser& parser, LineBatch& b) {
  if (b.lines.size() < b.entries.size()) b.lines.resize(b.entries.size());
  if (b.problems.size() < b.entries.size()) b.problems.resize(b.entries.size());
  for (std::size_t i = 0; i < b.entries.size(); ++i) {
    LineBatch::Entry& e = b.entries[i];
    if (e.overlong) continue;
    e.parsed = parser.parsePadded(b.text(e), b.lines[i], b.problems[i]);
    // The pass's own hashing, done here.
    e.hash = std::hash<std::string_view>{}(b.text(e));
    if (e.parsed) e.runHash = std::hash<std::string_view>{}(b.lines[i].run);
  }
}

}  // namespace dozovu::report
