#include "app/report_command.h"

#include <cstdio>
#include <iostream>

#include "console/program_end.h"
#include "record/record_report.h"

namespace dozovu::app {

int runReportCommand(const ReportOptions& report) {
  if (report.files.size() != 1 || report.answers || report.items || report.xlsx) {
    std::fputs("dozovu: tento prehled zatim neumime.\n", stderr);
    return kExitUsage;
  }
  int status =
      record::runReport(report.files.front(), report.run, report.csv, std::cout, std::cerr);
  std::cout.flush();
  return status;
}

}  // namespace dozovu::app
