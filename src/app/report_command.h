#pragma once
// `dozovu --report ...`: the report over run records, which needs no
// terminal. Its exit status.
#include "app/options.h"

namespace dozovu::app {

int runReportCommand(const ReportOptions& report);

}  // namespace dozovu::app
