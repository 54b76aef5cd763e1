#pragma once
// What the class server needs to know of a record line, and whether it may
// take it. One function, so that a fuller check can take its place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dozovu::serve {

// Posted lines and lines of one run stay below these.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} * 1024;
inline constexpr std::uint32_t kMaxSeq = 100000;
inline constexpr std::size_t kMaxRunIdBytes = 100;

enum class LineKind : std::uint8_t { kStart, kCountdown, kItem, kPause, kEnd };

// Where a line comes from: a page's post may not carry a receipt time; the
// record's own lines may (the server wrote it).
enum class LineOrigin : std::uint8_t { kPosted, kStored };

struct LineFacts {
  LineKind kind = LineKind::kStart;
  std::string run;
  std::uint32_t seq = 0;
  // start
  int format = 0;
  std::optional<std::string> candidate;  // null: no candidate
  std::string started;                   // as written, or empty
  // item
  std::optional<int> item;
  // end
  std::string how;
  std::optional<int> score;
  // A line this server stored: its receipt time, as written.
  std::string received;
};

// Checks `line` (without its newline): one JSON object, its `record` a
// known kind, `run` an id of letters, digits and '-', `seq` from 1 to
// kMaxSeq, and on a start line `format` 2 or 3 and `candidate` null or a
// candidate id; no key twice, and from a page no `received`. Empty and
// `facts` filled when it is a line the server takes, else why not (one
// clause in Czech, for the answer's body and stderr).
std::string checkLine(std::string_view line, LineOrigin origin, LineFacts& facts);

}  // namespace dozovu::serve
