#pragma once
// The whole program over a platform with its record kept in `file`.
#include "console/platform.h"
#include "record/record_file.h"
#include "record/run_recorder.h"

namespace dozovu::app {

// Runs the program as Program::run does and returns its exit status; the
// record gets its start line first and its end line last. An exception out
// of the program still leaves an end line (an error stop) before it goes on.
int runRecorded(Platform& platform, record::RecordFile& file, const record::RunInfo& info);

}  // namespace dozovu::app
