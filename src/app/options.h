#pragma once
// The command line, from one table of options (optionRows()): the parser,
// the usage and the help text (help_text.h) are made from its rows, and a
// test holds both manual pages to them:
//   dozovu [-h | --help | -V | --version]
//   dozovu [--record FILE [--candidate ID]] [--proctored | --rehearsal]
//   dozovu --report FILE... [--run ID] [--csv] [--answers | --items | --groups]
//          [--xlsx OUT] [--utc] [--follow] [--since DATE] [--until DATE]
//          [--host NAME] [--candidate-prefix START] [--first] [--norms FILE...]
//          [--sheet OUT] [--merge OUT [--force] [--erase ID]...]
//   dozovu --serve [ADDR:]PORT --record FILE (--candidates LIST | --open) [--site DIR]
// Names are matched exactly (no abbreviations), in any order, as
// "--name VALUE" or "--name=VALUE"; a value given apart may not begin with
// "--". Bare arguments are files of the last of --report and --norms
// before them. Without any of the test's and report's options, the only
// arguments are -h, --help, -V and --version.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/report_request.h"

namespace dozovu::app {

enum class OptionId {
  kHelp,
  kVersion,
  kRecord,
  kCandidate,
  kProctored,
  kRehearsal,
  kReport,
  kRun,
  kCsv,
  kAnswers,
  kItems,
  kGroups,
  kXlsx,
  kUtc,
  kFollow,
  kSince,
  kUntil,
  kHost,
  kCandidatePrefix,
  kFirst,
  kNorms,
  kSheet,
  kMerge,
  kForce,
  kErase,
  kServe,
  kCandidates,
  kOpen,
  kSite,
};

// What an option belongs to: given alone (-h, -V), to the test, to the
// report or to the class server; the groups do not go together (but the
// server appends to the file the test's --record names).
enum class OptionGroup { kAlone, kTest, kReport, kServe };

// One option. The usage shows a row in brackets after the row it `needs`
// (or, if that one `leads` its line, after it on the line), and the rows
// of one `oneOf` set as alternatives in one pair of brackets.
struct OptionRow {
  OptionId id;
  const char* name;   // without "--"
  char shortName;     // its one-letter form, or 0
  const char* value;  // the value's name in the usage and --help, or null: a flag
  OptionGroup group;
  std::optional<OptionId> needs;  // given only together with this one
  bool leads;                     // it makes its line: never optional there (--report)
  int oneOf;                      // not 0: at most one of the rows with this number
  const char* help;               // what --help says of it (Czech, ASCII; '\n' breaks it)
  bool required = false;          // its oneOf set must be given: in parentheses, not brackets
  bool repeats = false;           // may be given more than once (each value kept)
};

// Every option, in the order --help lists them.
std::span<const OptionRow> optionRows();

// The report's options are its request; report::reportRequestProblem holds
// the rules of which go together.
using ReportOptions = report::ReportRequest;

// A rehearsal (--rehearsal): how much faster its clock runs, and the mark
// at the bottom right of the screen, where no text of the test stands.
inline constexpr int kRehearsalSpeed = 60;
inline constexpr const char* kRehearsalMark = " NACVIK: cas bezi 60x rychleji ";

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
  bool rehearsal = false;  // the program's whole clock sixty times as fast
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

}  // namespace dozovu::app
