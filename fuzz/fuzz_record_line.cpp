// The report's reading of one record line (simdjson, then the checks) on
// hostile bytes. Input: the line.
//
// Every line: read or damaged with a reason, nothing thrown, the parser
// whole after it (the same line gives the same answer twice, in place or
// padded); a line read has a run id of 1 to 100 bytes and values in their
// ranges; where the line's front names its run without an escape (and holds
// no second line's front: a torn line with the next glued to it), the parser
// read the same id.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "report/raw_head.h"
#include "report/record_line.h"

namespace dozovu::report {
namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "fuzz_record_line: %s; line (%zu bytes): %.*s\n", what, line.size(),
               static_cast<int>(std::min<std::size_t>(line.size(), 400)), line.data());
  std::abort();
}

void check(std::string_view text) {
  static LineParser parser;
  RecordLine line;
  LineProblem problem;
  bool read = parser.parse(text, line, problem);
  if (!read && problem.why.empty()) fail("damaged without a reason", text);
  std::string padded(text);
  padded.append(kLinePadding, '}');  // the padding may hold anything
  RecordLine again;
  LineProblem second;
  bool readAgain =
      parser.parsePadded(std::string_view(padded).substr(0, text.size()), again, second);
  if (readAgain != read || second.why != problem.why || second.torn != problem.torn)
    fail("a second read differs", text);
  if (!read) return;
  if (line.run.empty() || line.run.size() > kMaxRunIdBytes) fail("a run id out of range", text);
  if (line.hasSeq && (line.seq < 1 || line.seq > kMaxSeq)) fail("seq out of range", text);
  if (line.kind == Kind::kItem) {
    if (line.item < 1 || line.item > 80 || line.group < 1 || line.group > 8)
      fail("an item out of range", text);
    if (!(line.seconds >= 0 && line.seconds <= kMaxTestSeconds)) fail("seconds out of range", text);
  }
  if (line.kind == Kind::kEnd && !(line.testSeconds >= 0 && line.testSeconds <= kMaxTestSeconds))
    fail("test seconds out of range", text);
  if (problem.tailAt >= text.size()) fail("a glued line's whole part out of the line", text);
  RawHead head;
  if (readRawHead(text, head)) {
    std::optional<std::string_view> id = head.run();
    if (id && *id != line.run) fail("the front names another run than the parser read", text);
  }
}

}  // namespace
}  // namespace dozovu::report

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > dozovu::report::kMaxLineBytes) return 0;
  dozovu::report::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
