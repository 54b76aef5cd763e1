// dozovu-report: the report over run records, run by `dozovu --report ...`
// with the same arguments (app/helper_exec.h). Built apart from the test's
// program, and for speed: it reads records with simdjson.
#include <cstdio>

#include "app/options.h"
#include "console/program_end.h"
#include "report/report.h"

int main(int argc, char** argv) {
  const dozovu::app::ParsedOptions parsed = dozovu::app::parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fputs(parsed.error.c_str(), stderr);
    return dozovu::kExitUsage;
  }
  if (parsed.options.mode != dozovu::app::Options::Mode::kReport) {
    std::fputs("dozovu-report: spousti ho dozovu --report SOUBOR...; viz dozovu --help\n", stderr);
    return dozovu::kExitUsage;
  }
  return dozovu::report::runReport(parsed.options.report, stdout, stderr);
}
