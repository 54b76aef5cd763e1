#include "app/recorded_run.h"

#include <exception>

#include "run/program.h"

namespace dozovu::app {

using record::RecordFile;
using record::RunInfo;
using record::RunRecorder;

int runRecorded(Platform& platform, RecordFile& file, const RunInfo& info) {
  RunRecorder recorder(file, info, platform);
  recorder.begin();
  Program program(platform, &recorder);
  program.input().addListener(&recorder);
  int status = 0;
  try {
    status = program.run();
  } catch (const std::exception&) {
    recorder.finishAfterFailure(program.state().score);
    throw;
  }
  recorder.finish(status, program.state().score);
  return status;
}

}  // namespace dozovu::app
