#pragma once
// --follow: the table of runs live on a terminal, for a class that takes
// the test now (the class server's record, or terminal runs on a shared
// machine): the table's columns and, for a run without an end line, the
// last item it reached; read again whenever a record changes, until Ctrl+C
// (or SIGTERM, SIGHUP), the terminal as it was afterwards.
#include <cstdio>

#include "report/report_request.h"

namespace dozovu::report {

// The live view on `out` (a terminal; else said on `err`, status 2); the
// exit status: 0 after Ctrl+C.
int followRecords(const ReportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace dozovu::report
