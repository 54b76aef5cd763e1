#pragma once
// The command-line options of the record and the report:
//   --record FILE [--candidate ID]     keep a record of the run in FILE
//   --report FILE [--run ID] [--csv]   print what FILE holds
#include <optional>
#include <string>
#include <string_view>

namespace dozovu::record {

inline constexpr const char* kRecordUsage =
    "Pouziti: dozovu --record SOUBOR [--candidate ID] | dozovu --report SOUBOR [--run ID] [--csv]";

struct RecordOptions {
  enum class Mode { kNone, kRecord, kReport };
  Mode mode = Mode::kNone;
  std::string file;
  std::optional<std::string> candidate;  // with kRecord
  std::optional<std::string> run;        // with kReport
  bool csv = false;                      // with kReport
};

struct ParsedOptions {
  RecordOptions options;
  std::string error;  // one line for stderr; empty when the line was good
};

// Mode kNone when the command line (without argv[0]) has none of these
// options: the program's other arguments are then none of our business.
// Otherwise every argument must be one of them, in either the form
// "--name VALUE" or "--name=VALUE".
ParsedOptions parseRecordOptions(int argc, const char* const* argv);

// Why `id` cannot be a candidate's id (UTF-8, 1 to 64 characters, no control
// characters); empty when it can.
std::string candidateProblem(std::string_view id);

}  // namespace dozovu::record
