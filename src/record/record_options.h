#pragma once
// The command-line options of the record and the report:
//   --record FILE [--candidate ID]     keep a record of the run in FILE
//   --report FILE... [--run ID] [--csv] [--answers | --items | --groups]
//            [--xlsx WORKBOOK]         print what the FILEs hold
#include <optional>
#include <string>
#include <string_view>

#include "report/report.h"

namespace dozovu::record {

inline constexpr const char* kRecordUsage =
    "Pouziti: dozovu --record SOUBOR [--candidate ID]\n"
    "         dozovu --report SOUBOR... [--run ID] [--csv] [--answers | --items | --groups]"
    " [--xlsx SESIT]";

struct RecordOptions {
  enum class Mode { kNone, kRecord, kReport };
  Mode mode = Mode::kNone;
  std::string file;                      // with kRecord
  std::optional<std::string> candidate;  // with kRecord
  report::ReportRequest report;          // with kReport
};

struct ParsedOptions {
  RecordOptions options;
  std::string error;  // one line for stderr; empty when the line was good
};

// Mode kNone when the command line (without argv[0]) has none of these
// options: the program's other arguments are then none of our business.
// Otherwise every argument must be one of them, in either the form
// "--name VALUE" or "--name=VALUE"; the words after --report's are more
// files ("-" for standard input).
ParsedOptions parseRecordOptions(int argc, const char* const* argv);

// Why `id` cannot be a candidate's id (UTF-8, 1 to 64 characters, no control
// characters); empty when it can.
std::string candidateProblem(std::string_view id);

}  // namespace dozovu::record
