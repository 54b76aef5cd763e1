/*
 * Turns batches of raw bytes into parsed lines on a pool of threads. A batch from empty() is
 * filled and submitted, which pads its end; parse() then splits it into entries, parses them and
 * hashes their text and run id. An entry, its line and its problem share one index, and slots from
 * entries.size() on may be left from earlier use.
 */
#include "report/line_batches.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <thread>

namespace dozovu::report {

void LineBatch::reserve(std::size_t more) {
  std::size_t want = size + more + kLinePadding;
  if (want <= capacity) return;
  // Doubling keeps many small appends cheap; `want` wins when one append needs more than that.
  std::size_t grown = std::max(want, capacity * 2);
  std::unique_ptr<char[]> bigger(new char[grown]);
  if (size > 0) std::memcpy(bigger.get(), data.get(), size);
  data = std::move(bigger);
  capacity = grown;
}

void LineBatch::append(const char* from, std::size_t n) {
  reserve(n);
  if (n > 0) std::memcpy(data.get() + size, from, n);
  size += n;
}

BatchParser::BatchParser(unsigned threads) : pool_(threads, parse) {}

unsigned BatchParser::threadsHere() {
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown, which gives one thread here.
  return std::clamp(cores > 1 ? cores - 1 : 1U, 1U, 4U);
}

unsigned BatchParser::threadsFor(std::uint64_t bytes) {
  if (bytes <= kLargeBytes) return threadsHere();
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1U, 1U, 8U);
}

std::unique_ptr<LineBatch> BatchParser::empty() {
  std::unique_ptr<LineBatch> batch = pool_.spare();
  batch->clear();
  return batch;
}

void BatchParser::submit(std::unique_ptr<LineBatch> batch) {
  // The last line's padding (reserved with the bytes).
  batch->reserve(0);
  // Written at each handover, because a reused buffer may hold old bytes here; size stays as it
  // was, so the blanks belong to no line.
  std::memset(batch->data.get() + batch->size, ' ', kLinePadding);
  pool_.submit(std::move(batch));
}

bool BatchParser::submitWhenRoom(std::unique_ptr<LineBatch> batch) {
  batch->reserve(0);
  std::memset(batch->data.get() + batch->size, ' ', kLinePadding);
  return pool_.submitWhenRoom(std::move(batch));
}

namespace {

// A line without its trailing blanks; empty for a blank line.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.find_first_not_of(" \t") == std::string_view::npos) return {};
  return text;
}

// The lines of `b`, as a LineReader gives them: split at LF, a CR before it
// dropped, one of more than kMaxLineBytes overlong, blank ones left out (but
// counted).
void split(LineBatch& b) {
  std::uint64_t number = 0;
  // The skipped line takes number 1, so the first line in the bytes is number 2 and numbering
  // still follows the input.
  if (b.leadingOverlong) b.entries.push_back({0, 0, ++number, true, false});
  const char* data = b.data.get();
  std::size_t at = 0;
  while (at < b.size) {
    const void* newline = std::memchr(data + at, '\n', b.size - at);
    std::size_t end = newline != nullptr ? static_cast<const char*>(newline) - data : b.size;
    std::size_t length = end - at;
    ++number;
    // The length still includes a CR, which therefore counts towards the limit.
    if (length > kMaxLineBytes) {
      b.entries.push_back({0, 0, number, true, false});
    } else {
      std::string_view text(data + at, length);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      text = trimmed(text);
      if (!text.empty()) {
        // Trimming touches only the end, so `at` is still where the text starts.
        b.entries.push_back({static_cast<std::uint32_t>(at),
                             static_cast<std::uint32_t>(text.size()), number, false, false});
      }
    }
    // Without a final newline, end is b.size, and at = size + 1 ends the loop.
    at = end + 1;
  }
  b.lineCount = number;
}

}  // namespace

void BatchParser::parse(LineParser& parser, LineBatch& b) {
  split(b);
  // Grown but never shrunk, so the line objects of earlier batches are used again.
  if (b.lines.size() < b.entries.size()) b.lines.resize(b.entries.size());
  if (b.problems.size() < b.entries.size()) b.problems.resize(b.entries.size());
  // The last few runs named, by the entry that named each first.
  constexpr std::size_t kRecent = 4;
  std::array<std::int32_t, kRecent> recent{};
  recent.fill(-1);
  std::size_t next = 0;
  for (std::size_t i = 0; i < b.entries.size(); ++i) {
    LineBatch::Entry& e = b.entries[i];
    if (e.overlong) continue;
    e.parsed = parser.parsePadded(b.text(e), b.lines[i], b.problems[i]);
    // The pass's own hashing, done here.
    e.hash = std::hash<std::string_view>{}(b.text(e));
    if (!e.parsed) continue;
    const std::string& run = b.lines[i].run;
    e.runHash = std::hash<std::string_view>{}(run);
    for (std::int32_t j : recent) {
      // The hashes settle most cases cheaply; the ids are compared as well because different ids
      // can share a hash.
      if (j >= 0 && b.entries[static_cast<std::size_t>(j)].runHash == e.runHash &&
          b.lines[static_cast<std::size_t>(j)].run == run) {
        e.sameRunAs = j;
        break;
      }
    }
    // Only an entry that found no match enters the ring, so sameRunAs points straight at such an
    // entry, never at a link to another. After runs A, B, C, D and E, E has replaced A, and the
    // next line of A gets -1 and enters anew.
    if (e.sameRunAs < 0) {
      recent[next] = static_cast<std::int32_t>(i);
      next = (next + 1) % kRecent;
    }
  }
}

}  // namespace dozovu::report
