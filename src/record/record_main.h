#pragma once
// What main does for the record options: the report, which needs no
// terminal, and the record file, opened before the terminal is touched.
#include <memory>
#include <optional>
#include <string>

#include "record/record_file.h"

namespace dozovu::record {

struct RecordStart {
  std::unique_ptr<RecordFile> file;  // set with --record
  std::optional<std::string> candidate;
};

// An exit status when the command line is done with here: a report printed
// (0 or 1), or a bad command line or record file (2, one line on stderr).
// Nothing when the program goes on, with `start.file` set for --record.
std::optional<int> handleRecordOptions(int argc, const char* const* argv, RecordStart& start);

// After the run, with the terminal given back: one line on stderr if part of
// the record could not be written.
void reportRecordFailure(const RecordStart& start);

}  // namespace dozovu::record
