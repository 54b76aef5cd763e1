#pragma once
// The JSON of one record line, read with simdjson's On-Demand parser into
// LineFields: every value walked (so that the whole line is checked as
// JSON), nothing nested deeper than a record nests, no field the report
// knows given twice. A line that is not JSON is told apart by why: cut
// short (a write that stopped), not an object, too deep, or not JSON.
#include <memory>
#include <string_view>

#include "report/line_fields.h"

namespace dozovu::report {

// The bytes after a line that the parser may read (they need not be
// anything in particular): simdjson's padding.
inline constexpr std::size_t kLinePadding = 64;

class LineJson {
 public:
  LineJson();
  ~LineJson();
  LineJson(const LineJson&) = delete;
  LineJson& operator=(const LineJson&) = delete;

  // Reads `text`, which kLinePadding readable bytes follow, into `fields`
  // (reset first). False with the reason in `problem`.
  bool read(std::string_view text, LineFields& fields, LineProblem& problem);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Why `text`, which the parser did not take, is damaged: torn, not an
// object, too deep or not JSON (line_damage.cpp).
LineProblem damageOf(std::string_view text);

}  // namespace dozovu::report
