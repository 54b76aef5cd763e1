#pragma once
// The lines of a run's record, made from plain values (record_schema.h has
// the schema): one JSON object each, its kind, run and number first.
#include <optional>
#include <string>

#include "console/platform.h"
#include "items/item.h"
#include "record/record_schema.h"
#include "record/run_info.h"

namespace dozovu::record {

// What an end line says.
struct EndFacts {
  Ending how = Ending::kQuit;
  std::optional<int> score;  // none when the test never began
  int answered = 0;          // items judged
  std::size_t pauses = 0;
  double pausedSeconds = 0;
  double testSeconds = 0;
  std::string endedUtc;
};

// A pause's cause as the record names it.
std::string_view causeName(PauseCause cause);

std::string startLine(int seq, const RunInfo& info);
std::string countdownLine(const std::string& run, int seq, double at);
// A typed item's line holds the text the field showed (`typed`) and what
// was keyed (`keyed`); `correct` none leaves the verdict out (the page's
// lines, which the candidate can open).
std::string itemLine(const std::string& run, int seq, const Item& item, const Answer& answer,
                     std::optional<bool> correct, double seconds, double at);
std::string pauseLine(const std::string& run, int seq, PauseCause cause, double at, double seconds);
std::string endLine(const std::string& run, int seq, const EndFacts& end);

}  // namespace dozovu::record
