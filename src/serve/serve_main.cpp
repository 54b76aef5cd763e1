// dozovu-serve: the class server, run by `dozovu --serve ...` with the
// program's own arguments, and its own report process for the admin's
// downloads (`--report ...`, as dozovu takes it).
#include <cstdio>

#include "app/options.h"
#include "app/report_command.h"
#include "console/program_end.h"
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
      return dozovu::app::runReportCommand(parsed.options.report);
    default:
      std::fputs("dozovu-serve: spousti se jako dozovu --serve ...; viz dozovu --help\n", stderr);
      return dozovu::kExitUsage;
  }
}
