#pragma once
// A run with its record kept at the terminal: what the terminal's start
// line tells, and the program run with the recorder listening.
#include <optional>
#include <string>

#include "console/platform.h"
#include "record/run_info.h"
#include "record/run_recorder.h"
#include "run/program.h"

namespace dozovu::app {

// A new run's facts (record::newRunInfo) with the host, the size of the
// terminal on stdout and TERM of now.
record::RunInfo terminalRunInfo(std::string version, std::optional<std::string> candidate);

// Runs the program as Program::run does, its record kept by `recorder`
// (begun already), and returns its exit status. The record gets its end
// line last; an exception out of the program still leaves one (an error
// stop) before it goes on.
int runRecorded(Platform& platform, record::RunRecorder& recorder, ProgramSettings settings = {});

}  // namespace dozovu::app
