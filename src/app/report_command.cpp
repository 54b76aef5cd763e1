#include "app/report_command.h"

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <ostream>

#include "console/program_end.h"
#include "record/record_report.h"

namespace dozovu::app {

int runReportCommand(const ReportOptions& report) {
  if (report.files.size() != 1 || report.answers || report.items || report.xlsx) {
    std::fputs("dozovu: tento prehled zatim neumime.\n", stderr);
    return kExitUsage;
  }
  // Streams made here over stdout and stderr, as std::cout and std::cerr
  // are, without <iostream>: that header sets up the standard streams and
  // their locale before main in every run, not only in a report.
  __gnu_cxx::stdio_sync_filebuf<char> outBuf(stdout);
  __gnu_cxx::stdio_sync_filebuf<char> errBuf(stderr);
  std::ostream out(&outBuf);
  std::ostream err(&errBuf);
  err.setf(std::ios::unitbuf);
  int status = record::runReport(report.files.front(), report.run, report.csv, out, err);
  out.flush();
  return status;
}

}  // namespace dozovu::app
