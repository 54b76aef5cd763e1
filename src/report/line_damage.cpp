// Why a line the fast parser did not take is damaged. Rare, so told by the
// JSON library's own event parser, which says where a text stops being
// JSON: a line that is JSON as far as it goes and then simply ends was cut
// off while being written (a full disk), and the report says so.
#include <nlohmann/json.hpp>

#include "report/line_json.h"

namespace dozovu::report {
namespace {

using Json = nlohmann::json;

// Follows the nesting only; stops at a value outside an object, or a
// container deeper than any record's.
struct Shape {
  int depth = 0;
  std::string failure;
  bool parseFailed = false;
  std::size_t errorAt = 0;

  bool stop(std::string why) {
    failure = std::move(why);
    return false;
  }
  bool value() { return depth > 0 || stop("neni objekt JSON"); }
  bool open(bool object) {
    if (depth == 0 && !object) return stop("neni objekt JSON");
    if (depth == kMaxDepth) return stop("vnoreni je hlubsi nez u kazdeho zaznamu");
    ++depth;
    return true;
  }

  // The library's event interface.
  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(Json::number_integer_t) { return value(); }                  // NOLINT
  bool number_unsigned(Json::number_unsigned_t) { return value(); }                // NOLINT
  bool number_float(Json::number_float_t, const std::string&) { return value(); }  // NOLINT
  bool string(std::string&) { return value(); }
  bool binary(Json::binary_t&) { return value(); }
  bool start_object(std::size_t) { return open(true); }  // NOLINT(readability-identifier-naming)
  bool end_object() {                                    // NOLINT(readability-identifier-naming)
    --depth;
    return true;
  }
  bool start_array(std::size_t) { return open(false); }  // NOLINT(readability-identifier-naming)
  bool end_array() {                                     // NOLINT(readability-identifier-naming)
    --depth;
    return true;
  }
  bool key(std::string&) { return true; }
  bool parse_error(std::size_t at, const std::string&,  // NOLINT(readability-identifier-naming)
                   const nlohmann::detail::exception&) {
    parseFailed = true;
    errorAt = at;
    return false;
  }
};

}  // namespace

LineProblem damageOf(std::string_view text) {
  Shape shape;
  bool parsed = false;
  try {
    using Input = decltype(nlohmann::detail::input_adapter(text.begin(), text.end()));
    parsed = nlohmann::detail::parser<Json, Input>(
                 nlohmann::detail::input_adapter(text.begin(), text.end()), nullptr, true, false)
                 .sax_parse(&shape, true);
  } catch (const std::exception&) {
    // Not thrown by the library in this mode; kept so that no input ends
    // the report.
    shape.parseFailed = true;
    shape.errorAt = 0;
  }
  LineProblem problem;
  if (!shape.failure.empty()) {
    problem.why = shape.failure;
  } else if (!parsed && shape.parseFailed && shape.errorAt > text.size()) {
    // The parser read the whole line and wanted more: a line cut short.
    problem.why = "radek je useknuty";
    problem.torn = true;
  } else {
    // Not JSON, or JSON the fast parser refuses (a number no double holds).
    problem.why = "neni platny JSON";
  }
  return problem;
}

}  // namespace dozovu::report
