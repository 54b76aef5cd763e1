/*
 * Adds what the terminal and the environment tell to a new run's facts, and runs a Program with
 * the recorder attached before it starts. A fact that cannot be had leaves its field as newRunInfo
 * set it.
 */
#include "app/recorded_run.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <utility>

#include "run/program.h"

namespace dozovu::app {

record::RunInfo terminalRunInfo(std::string version, std::optional<std::string> candidate) {
  record::RunInfo info = record::newRunInfo(std::move(version), std::move(candidate));
  // gethostname may cut a long name without ending it; the last byte, zeroed and never offered to
  // it, ends the string.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') info.host = std::string(host);
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    info.columns = ws.ws_col;
    info.rows = ws.ws_row;
  }
  if (const char* term = std::getenv("TERM")) info.term = std::string(term);
  return info;
}

int runRecorded(Platform& platform, record::RunRecorder& recorder, ProgramSettings settings) {
  Program program(platform, settings);
  program.listen(&recorder);
  return program.run();
}

}  // namespace dozovu::app
