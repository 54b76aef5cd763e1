#pragma once
// What `dozovu --report FILE...` is asked for, the rules of which flags go
// together, and its exit statuses: all the program itself needs of the
// report before it hands the command line to dozovu-report.
#include <optional>
#include <string>
#include <vector>

#include "console/program_end.h"

namespace dozovu::report {

// Exit statuses of a report, from the program's one table (program_end.h).
inline constexpr int kReportOk = kExitOk;          // something read and printed
inline constexpr int kReportFailed = kExitFailed;  // an input unreadable, nothing readable, the
                                                   // run not found or not one, no output written
inline constexpr int kReportUsage = kExitUsage;    // flags that do not go together, a bad path

struct ReportRequest {
  std::vector<std::string> files;  // "-" = standard input
  std::optional<std::string> run;  // a prefix of one run id, or a candidate id
  bool csv = false;
  bool answers = false;  // every answer of every run
  bool items = false;    // the item statistics
  bool groups = false;   // the groups of each run (or of the one run)
  std::optional<std::string> xlsx;
  bool utc = false;     // the views for people in UTC, not this machine's zone
  bool follow = false;  // the table live on a terminal, as lines are appended

  // --merge: one clean record written to this file instead of a view.
  std::optional<std::string> merge;
  bool force = false;              // --merge may replace a file that exists
  std::vector<std::string> erase;  // candidate ids whose runs --merge leaves out

  // The filters of every view, combined (filter_time.h for the dates).
  std::optional<std::string> since;
  std::optional<std::string> until;
  std::optional<std::string> host;             // the machine's name, exactly
  std::optional<std::string> candidatePrefix;  // the start of the candidate id
  bool first = false;                          // each candidate's first complete run only

  std::vector<std::string> norms;    // reference records: percentile, z, T, stanine
  std::optional<std::string> sheet;  // the result sheet (HTML, for printing)

  // Whether any filter is asked for.
  bool filtered() const { return since || until || host || candidatePrefix || first; }
};

// Why the request's flags do not go together (one sentence, Czech, without
// the program's name); empty when they do.
std::string reportRequestProblem(const ReportRequest& request);

}  // namespace dozovu::report
