#pragma once
// The command line, read from one table of options:
//   dozovu [-h | --help | -V | --version]
//   dozovu [--record FILE [--candidate ID]] [--proctored]
//   dozovu --report FILE... [--run ID] [--csv] [--answers | --items | --groups]
//          [--xlsx OUT]
//   dozovu --serve [ADDR:]PORT --record FILE (--candidates LIST | --open) [--site DIR]
// Names are matched exactly (no abbreviations), in any order, as
// "--name VALUE" or "--name=VALUE"; a value given apart may not begin with
// "--". Without any of the record's and report's options, the only
// arguments are -h, --help, -V and --version.
#include <optional>
#include <string>
#include <vector>

#include "report/report.h"

namespace dozovu::app {

// The report's options are its request; report::reportRequestProblem holds
// the rules of which go together.
using ReportOptions = report::ReportRequest;

// The class server's options (src/serve/ reads the files they name).
struct ServeOptions {
  std::string listen;  // [ADDR:]PORT
  std::string record;
  std::optional<std::string> candidates;  // the list of personal links
  bool open = false;                      // any ?candidate= instead
  std::optional<std::string> site;
};

struct Options {
  enum class Mode { kTest, kHelp, kVersion, kReport, kServe };
  Mode mode = Mode::kTest;
  std::optional<std::string> record;  // keep the run's record in this file
  std::optional<std::string> candidate;
  bool proctored = false;  // Ctrl+C and Ctrl+Z do nothing from the keyboard
  ReportOptions report;    // with kReport
  ServeOptions serve;      // with kServe
};

struct ParsedOptions {
  Options options;
  // What to print on stderr (one or two lines, each ending in a newline);
  // empty when the command line was good.
  std::string error;
};

ParsedOptions parseOptions(int argc, char* const* argv);

// The usage line printed after a bad record or report option.
extern const char* const kRecordUsage;

}  // namespace dozovu::app
