// dozovu-serve: the class server, run by `dozovu --serve ...` with the
// program's own arguments, and its own report process for the admin's
// downloads (`--report ...`, as dozovu takes it).
#include <cstdio>

#include "app/options.h"
#include "console/program_end.h"
#include "report/report.h"
#include "serve/serve_command.h"

int main(int argc, char** argv) {
  const dozovu::app::ParsedOptions parsed = dozovu::app::parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fputs(parsed.error.c_str(), stderr);
    return dozovu::kExitUsage;
  }
  switch (parsed.options.mode) {
    case dozovu::app::Options::Mode::kServe:
      return dozovu::serve::runServe(parsed.options.serve);
    case dozovu::app::Options::Mode::kReport:
      return dozovu::report::runReport(parsed.options.report, stdout, stderr);
    default:
      std::fputs("dozovu-serve: spousti se jako dozovu --serve ...; viz dozovu --help\n", stderr);
      return dozovu::kExitUsage;
  }
}
