/*
 * Acts on the parsed record options before the run, printing a report or opening the record file,
 * and afterwards tells of a record that failed.
 */
#include "record/record_main.h"

#include <cstdio>

#include "console/program_end.h"
#include "record/record_options.h"
#include "report/report.h"

namespace dozovu::record {

std::optional<int> handleRecordOptions(int argc, const char* const* argv, RecordStart& start) {
  ParsedOptions parsed = parseRecordOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n%s\n", parsed.error.c_str(), kRecordUsage);
    return kExitUsage;
  }
  // Options may be read only now that the error is known to be empty.
  const RecordOptions& o = parsed.options;
  switch (o.mode) {
    case RecordOptions::Mode::kNone:
      return std::nullopt;
    case RecordOptions::Mode::kReport:
      return report::runReport(o.report, stdout, stderr);
    case RecordOptions::Mode::kRecord:
      break;
  }
  std::string error;
  start.file = RecordFile::open(o.file, error);
  if (!start.file) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitUsage;
  }
  start.candidate = o.candidate;
  // No status here means go on, as for kNone; the caller tells the two apart by start.file.
  return std::nullopt;
}

void reportRecordFailure(const RecordStart& start) {
  if (start.file && !start.file->failure().empty())
    std::fprintf(stderr, "%s\n", start.file->failure().c_str());
}

}  // namespace dozovu::record
