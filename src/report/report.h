#pragma once
// `dozovu --report FILE...`: what run records hold, as tables for people, as
// CSV for programs and as a workbook for spreadsheets. Files are joined: a
// line seen twice counts once, a run whose lines sit in several files is one
// run. Nothing here is touched by a run of the test.
#include <cstdio>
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
};

// Why the request's flags do not go together (one sentence, Czech, without
// the program's name); empty when they do.
std::string reportRequestProblem(const ReportRequest& request);

// The report on `out`, problems on `err` one line each; the exit status.
int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace dozovu::report
