#include "report/raw_head.h"

#include <cstring>
#include <string>

namespace dozovu::report {
namespace {

// The writer's first keys, as its lines begin.
const std::string& kindKey() {
  static const std::string k =
      "{\"" + std::string(record::nameOf(record::Field::kRecord)) + "\":\"";
  return k;
}
const std::string& formatKey() {
  static const std::string k = "\"" + std::string(record::nameOf(record::Field::kFormat)) + "\":";
  return k;
}
const std::string& runKey() {
  static const std::string k = "\"" + std::string(record::nameOf(record::Field::kRun)) + "\":\"";
  return k;
}

}  // namespace

bool readRawHead(std::string_view text, RawHead& head) {
  // Looked at for every line a --run skips: fixed comparisons, no searching.
  const char* p = text.data();
  const char* end = p + text.size();
  auto follows = [&](const char* what, std::size_t n) {
    if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, what, n) != 0) return false;
    p += n;
    return true;
  };
  if (!follows(kindKey().data(), kindKey().size())) return false;
  const char* kind = p;
  while (p < end && *p >= 'a' && *p <= 'z') ++p;
  if (p == kind || end - p < 2 || p[0] != '"' || p[1] != ',') return false;
  head.kind = std::string_view(kind, static_cast<std::size_t>(p - kind));
  p += 2;
  if (follows(formatKey().data(), formatKey().size())) {
    while (p < end && *p >= '0' && *p <= '9') ++p;
    if (p == end || *p != ',') return false;
    ++p;
  }
  if (!follows(runKey().data(), runKey().size())) return false;
  // A torn line with the next glued to it: its front names the torn run,
  // while the parse reads the whole line behind it. Only a parse can tell.
  if (memmem(p, static_cast<std::size_t>(end - p), kindKey().data(), kindKey().size()) != nullptr)
    return false;
  head.tail = std::string_view(p, static_cast<std::size_t>(end - p));
  return true;
}

RawHead::Match RawHead::runBegins(std::string_view prefix) const {
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (i == tail.size() || tail[i] == '\\') return Match::kUnknown;
    if (tail[i] != prefix[i]) return Match::kNo;  // the id's closing quote included
  }
  return Match::kYes;
}

RawHead::Match RawHead::runIs(std::string_view id) const {
  Match m = runBegins(id);
  if (m != Match::kYes) return m;
  if (id.size() == tail.size() || tail[id.size()] == '\\') return Match::kUnknown;
  return tail[id.size()] == '"' ? Match::kYes : Match::kNo;
}

std::optional<std::string_view> RawHead::run() const {
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == '\\') return std::nullopt;
    if (tail[i] == '"') return i == 0 ? std::nullopt : std::optional(tail.substr(0, i));
  }
  return std::nullopt;
}

}  // namespace dozovu::report
