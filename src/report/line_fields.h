#pragma once
// The values of one line as the JSON reader found them, before any check of
// what they mean: the reader (line_json.cpp) fills them, the checks
// (record_line.cpp) take them apart. Containers are kept only where a record
// has them (the picks, the viewport), and only as their kind.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/record_schema.h"

namespace dozovu::report {

// A line object, its picks array and a pick: no record nests deeper.
inline constexpr int kMaxDepth = 3;

using Field = record::Field;

struct Value {
  enum Type : std::uint8_t { kAbsent, kNull, kBool, kInt, kFloat, kString, kArray, kObject };
  Type type = kAbsent;
  bool b = false;
  std::int64_t i = 0;
  double d = 0;
  std::string s;  // keeps its buffer from line to line
};

struct LineFields {
  std::array<Value, record::kTopLevelFields> top;
  struct PickValues {
    Value entry;
    Value text;
  };
  std::array<PickValues, 2> picks;
  int pickCount = 0;
  bool picksBad = false;  // an element not an object, or more than two
  Value width;
  Value height;

  void reset() {
    for (Value& v : top) v.type = Value::kAbsent;
    for (PickValues& p : picks) p.entry.type = p.text.type = Value::kAbsent;
    pickCount = 0;
    picksBad = false;
    width.type = height.type = Value::kAbsent;
  }
  Value& field(Field f) { return top[static_cast<std::size_t>(f)]; }
};

// Why a line is damaged.
struct LineProblem {
  std::string why;    // Czech, for the message
  bool torn = false;  // the line stops short: a write cut off
  // On a line that was read: not 0 when its first `tailAt` bytes are a torn
  // line that the line read was glued to (a file that ended in half a line,
  // joined with the next by cat); the line was read from there on.
  std::size_t tailAt = 0;
};

// The field a top-level key names; Field::kTopLevel for one the report does
// not know (skipped, but checked as JSON).
Field topLevelField(std::string_view name);

}  // namespace dozovu::report
