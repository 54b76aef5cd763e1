/*
 * Checks one line of a record and pulls out the facts it states. checkLine() returns an empty
 * string for a good line, or else the complaint in Czech. It goes through the top-level fields
 * once in whatever order they come, then checks which were present, since what is required depends
 * on the kind. Fields it has no use for are still read to the bottom by readWhole(), so broken
 * JSON inside them is found too.
 */
#include "serve/line_check.h"

#include <simdjson.h>

#include <array>
#include <string>
#include <vector>

#include "record/candidate.h"

namespace dozovu::serve {
namespace {

namespace od = simdjson::ondemand;

// No record nests deeper than a line, its picks and a pick.
constexpr int kMaxDepth = 8;

// The order must match LineKind, because checkLine() casts the index found here to it: "item" is
// at index 2 and becomes the value 2.
constexpr std::array<std::string_view, 5> kKinds = {"start", "countdown", "item", "pause", "end"};

// Takes ASCII letters, digits and hyphens, from one byte up to the limit; an accented letter fails
// on its first byte.
bool isRunId(std::string_view id) {
  if (id.empty() || id.size() > kMaxRunIdBytes) return false;
  for (char c : id) {
    bool fine =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!fine) return false;
  }
  return true;
}

// Reads a value whole, so that the line is JSON through and through (the
// on-demand parser reads only what is asked for).
bool readWhole(od::value value, int depth) {
  // A field's value starts at depth 1. A number inside seven nested arrays is at depth 8 and
  // passes; inside eight it is at 9 and the line is refused. This also bounds the recursion.
  if (depth > kMaxDepth) return false;
  od::json_type type{};
  if (value.type().get(type) != simdjson::SUCCESS) return false;
  switch (type) {
    case od::json_type::object: {
      od::object object;
      if (value.get_object().get(object) != simdjson::SUCCESS) return false;
      for (auto field : object) {
        std::string_view key;
        od::value inner;
        if (field.unescaped_key().get(key) != simdjson::SUCCESS) return false;
        if (field.value().get(inner) != simdjson::SUCCESS) return false;
        if (!readWhole(inner, depth + 1)) return false;
      }
      return true;
    }
    case od::json_type::array: {
      od::array array;
      if (value.get_array().get(array) != simdjson::SUCCESS) return false;
      for (auto element : array) {
        od::value inner;
        if (element.get(inner) != simdjson::SUCCESS) return false;
        if (!readWhole(inner, depth + 1)) return false;
      }
      return true;
    }
    case od::json_type::string: {
      std::string_view text;
      // Fetching the text decodes its escapes, so a malformed escape is found here.
      return value.get_string().get(text) == simdjson::SUCCESS;
    }
    case od::json_type::number: {
      od::number number;
      return value.get_number().get(number) == simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
      bool flag = false;
      return value.get_bool().get(flag) == simdjson::SUCCESS;
    }
    case od::json_type::null: {
      bool null = false;
      return value.is_null().get(null) == simdjson::SUCCESS && null;
    }
  }
  return false;
}

// Gives nothing for a fraction, a non-number or a value beyond a million either way: 1000000
// passes, 1000001 does not. The bound makes the cast to int lossless.
std::optional<int> smallInt(od::value value) {
  std::int64_t n = 0;
  if (value.get_int64().get(n) != simdjson::SUCCESS || n < -1000000 || n > 1000000)
    return std::nullopt;
  return static_cast<int>(n);
}

// Kept from line to line, so the parser and the buffer can reuse their memory.
struct Checker {
  od::parser parser;
  std::string buffer;
};

}  // namespace

// `facts` counts only when the return is empty: after a complaint it may be half filled or, if the
// line failed before the reset, still hold what it held before.
std::string checkLine(std::string_view line, LineOrigin origin, LineFacts& facts) {
  if (line.size() > kMaxLineBytes) return "radek je delsi nez 16 KiB";
  // One parser per thread: the server checks posts on several at once.
  thread_local Checker checker;
  std::string& buffer = checker.buffer;
  buffer.assign(line);
  // simdjson may read past the end of the text, so the buffer needs this much room behind it. The
  // parser is given the true length and the padded size separately.
  buffer.resize(line.size() + simdjson::SIMDJSON_PADDING, ' ');
  od::document doc;
  if (checker.parser.iterate(buffer.data(), line.size(), buffer.size()).get(doc) !=
      simdjson::SUCCESS)
    return "radek neni JSON";
  od::object object;
  if (doc.get_object().get(object) != simdjson::SUCCESS) return "radek neni objekt JSON";

  facts = LineFacts{};
  std::vector<std::string> keys;
  bool hasKind = false, hasRun = false, hasSeq = false, hasFormat = false, hasCandidate = false;
  std::string kind;
  for (auto field : object) {
    std::string_view keyView;
    od::value value;
    if (field.unescaped_key().get(keyView) != simdjson::SUCCESS ||
        field.value().get(value) != simdjson::SUCCESS)
      return "radek neni JSON";
    std::string key(keyView);
    for (const std::string& seen : keys) {
      if (seen == key) return "pole \"" + key + "\" je v radku dvakrat";
    }
    keys.push_back(key);
    std::string_view text;
    if (key == "record") {
      if (value.get_string().get(text) != simdjson::SUCCESS) return "pole record neni text";
      kind = text;
      hasKind = true;
    } else if (key == "run") {
      if (value.get_string().get(text) != simdjson::SUCCESS || !isRunId(text))
        return "pole run neni ID behu";
      facts.run = text;
      hasRun = true;
    } else if (key == "seq") {
      std::uint64_t seq = 0;
      // The unsigned read already refuses negative numbers and fractions, which leaves zero and
      // the upper bound to test.
      if (value.get_uint64().get(seq) != simdjson::SUCCESS || seq == 0 || seq > kMaxSeq)
        return "pole seq neni cislo od 1 do 100000";
      facts.seq = static_cast<std::uint32_t>(seq);
      hasSeq = true;
    } else if (key == "format") {
      std::optional<int> format = smallInt(value);
      if (!format) return "pole format neni cislo";
      facts.format = *format;
      hasFormat = true;
    } else if (key == "candidate") {
      bool null = false;
      if (value.is_null().get(null) == simdjson::SUCCESS && null) {
        facts.candidate.reset();
      } else if (value.get_string().get(text) == simdjson::SUCCESS) {
        std::string problem = record::candidateProblem(text);
        if (!problem.empty()) return problem;
        facts.candidate = std::string(text);
      } else {
        return "pole candidate neni text ani null";
      }
      // Set for null as well: a start line must have the field, but need not name a candidate.
      hasCandidate = true;
    } else if (key == "received") {
      // A posted line may not bring its own time of receipt; lines of another origin may carry
      // one.
      if (origin == LineOrigin::kPosted) return "radek uz ma cas prijeti (received)";
      if (value.get_string().get(text) != simdjson::SUCCESS) return "pole received neni text";
      facts.received = text;
    } else if (key == "started" && value.get_string().get(text) == simdjson::SUCCESS) {
      facts.started = text;
    } else if (key == "item") {
      facts.item = smallInt(value);
      if (!facts.item) return "pole item neni cislo";
    } else if (key == "how" && value.get_string().get(text) == simdjson::SUCCESS) {
      facts.how = text;
    } else if (key == "score") {
      bool null = false;
      // Null leaves the score unset; anything else must be a small whole number.
      if (value.is_null().get(null) != simdjson::SUCCESS || !null) {
        facts.score = smallInt(value);
        if (!facts.score) return "pole score neni cislo ani null";
      }
    } else if (!readWhole(value, 1)) {
      return "radek neni JSON";
    }
  }
  // Past the object's end: nothing but blanks.
  if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
    return "za objektem JSON neco zbylo";
  if (!hasKind) return "radku chybi pole record";
  bool known = false;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i] == kind) {
      facts.kind = static_cast<LineKind>(i);
      known = true;
    }
  }
  if (!known) return "neznamy druh radku";
  if (!hasRun) return "radku chybi pole run";
  if (!hasSeq) return "radku chybi pole seq (zaznam verze 2 nebo 3)";
  // The version and the candidate are demanded of the start line alone; the other kinds need just
  // record, run and seq.
  if (facts.kind == LineKind::kStart) {
    if (!hasFormat || (facts.format != 2 && facts.format != 3)) return "zaznam neni verze 2 ani 3";
    if (!hasCandidate) return "uvodnimu radku chybi pole candidate";
  }
  return "";
}

}  // namespace dozovu::serve
