#include "app/report_command.h"

#include <cstdio>

#include "report/report.h"

namespace dozovu::app {

int runReportCommand(const ReportOptions& report) {
  return report::runReport(report, stdout, stderr);
}

}  // namespace dozovu::app
