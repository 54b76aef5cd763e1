#pragma once
// `dozovu --report FILE...` (run as dozovu-report): what run records hold,
// as tables for people, as CSV for programs and as a workbook for
// spreadsheets. Files are joined: a line seen twice counts once, a run whose
// lines sit in several files is one run. Nothing here is touched by a run of
// the test.
#include <cstdio>

#include "report/report_request.h"

namespace dozovu::report {

// The report on `out`, problems on `err` one line each; the exit status.
// Progress goes to `err` when it is a terminal and the report takes long.
int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace dozovu::report
