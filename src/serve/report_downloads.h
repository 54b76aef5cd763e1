#pragma once
// The admin's downloads: the report over the record as `dozovu --report`
// makes it, run as a process of its own with fixed arguments (no shell), so
// that a report over a large record neither holds the server's memory nor
// can take the server down.
#include <string>

#include "serve/service.h"

namespace dozovu::serve {

// Runs `program --report RECORD` (with --csv, --answers --csv, or --xlsx
// into a private temporary folder) and answers with what it wrote; 500 with
// its message when it fails or takes longer than two minutes.
Reply runReportDownload(const std::string& program, const std::string& record, Download what);

}  // namespace dozovu::serve
