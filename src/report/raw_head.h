#pragma once
// What the front of a line tells without parsing it, for the passes that
// look for one run: the writer puts a line's kind and run first, in the
// order of record/record_schema.h. Also the run ids a damaged line holds.
#include <optional>
#include <string_view>

#include "report/record_line.h"

namespace dozovu::report {

// `{"record":"KIND","run":"` (a format 1 start line has `"format":N,`
// between), then the run id. False for any other line, and for one that
// holds a second line's front (a torn line with the next glued to it). The id is looked at
// only as far as a question needs: a line --run skips costs a few bytes.
struct RawHead {
  std::string_view kind;
  std::string_view tail;  // the line from the run id's first byte on

  enum class Match { kYes, kNo, kUnknown };
  // Whether the run id begins with `prefix`; unknown when an escape comes
  // first (or the line stops), so that only a parse can tell.
  Match runBegins(std::string_view prefix) const;
  // Whether the run id is `id`, likewise.
  Match runIs(std::string_view id) const;
  // The whole run id; none when it holds an escape.
  std::optional<std::string_view> run() const;
};
bool readRawHead(std::string_view text, RawHead& head);

// Each `"run":"ID"` in a line (ID without escapes), for naming the run of a
// damaged line. Calls `found` for each; stops when it returns false.
template <typename Found>
void forEachRawRunId(std::string_view text, Found found) {
  constexpr std::string_view kKey = R"("run":")";
  static_assert(kKey.substr(1, 3) == record::nameOf(record::Field::kRun));
  std::size_t at = 0;
  while ((at = text.find(kKey, at)) != std::string_view::npos) {
    at += kKey.size();
    std::size_t end = text.find_first_of("\"\\", at);
    if (end == std::string_view::npos) return;
    if (text[end] == '"' && end > at && end - at <= kMaxRunIdBytes &&
        !found(text.substr(at, end - at)))
      return;
    at = end;
  }
}

}  // namespace dozovu::report
