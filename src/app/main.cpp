// dozovu: a timed intelligence test at the text terminal.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/help_text.h"
#include "app/helper_exec.h"
#include "app/options.h"
#include "app/recorded_run.h"
#include "console/program_end.h"
#include "console/terminal/resources.h"
#include "console/terminal/terminal_platform.h"
#include "record/record_file.h"
#include "record/run_recorder.h"
#include "record/signal_line.h"
#include "run/program.h"

namespace {

// Writes `text` to stdout; a write that fails (a full disk, a closed pipe)
// is reported, since a caller reading the output would otherwise get nothing
// with status 0.
int printOrFail(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "dozovu: nelze zapsat na standardni vystup: %s\n", std::strerror(errno));
    // The same status as a lost terminal: the output did not reach anyone.
    return dozovu::kExitNoTerminal;
  }
  return dozovu::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(dozovu::endForWantOfMemory);
  using dozovu::app::Options;
  const dozovu::app::ParsedOptions parsed = dozovu::app::parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fputs(parsed.error.c_str(), stderr);
    return dozovu::kExitUsage;
  }
  const Options& options = parsed.options;
  switch (options.mode) {
    case Options::Mode::kHelp:
      return printOrFail(dozovu::app::helpText());
    case Options::Mode::kVersion:
      return printOrFail(std::string("dozovu ") + DOZOVU_VERSION + "\n");
    case Options::Mode::kReport:
      // The report reads records with a library the test never needs: it is
      // a program of its own, which checks the command line again.
      return dozovu::app::execHelper("dozovu-report", argv);
    case Options::Mode::kServe:
      // The server links the HTTP library, which the test's start never pays for.
      return dozovu::app::execHelper("dozovu-serve", argv);
    case Options::Mode::kTest:
      break;
  }

  // A file-size limit (ulimit -f) fails the record's writes instead of
  // killing the test.
  std::signal(SIGXFSZ, SIG_IGN);

  // The record file is opened before the terminal is looked at: a bad path
  // ends here, with the terminal as it was.
  std::unique_ptr<dozovu::record::RecordFile> file;
  if (options.record) {
    std::string error;
    file = dozovu::record::RecordFile::open(*options.record, error);
    if (!file) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return dozovu::kExitUsage;
    }
  }

  std::setlocale(LC_ALL, "");
  std::string error;
  // The terminal's checks change nothing on it; only once they have passed
  // does the record get its start line, and only then does the terminal
  // change: a terminal that cannot be used leaves no start line behind, and
  // a file that takes nothing ends the program with the terminal untouched.
  const std::optional<dozovu::CheckedTerminal> checked = dozovu::TerminalPlatform::check(error);
  if (!checked) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return dozovu::kExitNoTerminal;
  }
  // A rehearsal: the whole clock sixty times as fast, marked on the screen
  // and in the record, so that nobody takes it for a test.
  dozovu::ProgramSettings programSettings;
  if (options.rehearsal) programSettings.clockSpeed = dozovu::app::kRehearsalSpeed;
  std::unique_ptr<dozovu::record::RunRecorder> recorder;
  if (file) {
    dozovu::record::RunInfo info = dozovu::app::terminalRunInfo(DOZOVU_VERSION, options.candidate);
    info.rehearsal = options.rehearsal;
    recorder =
        std::make_unique<dozovu::record::RunRecorder>(*file, std::move(info), dozovu::monotonicNow);
    if (!recorder->begin()) {
      std::fprintf(stderr, "%s\n", file->fault().c_str());
      return dozovu::kExitUsage;
    }
  }
  dozovu::TerminalSettings settings;
  settings.proctored = options.proctored;
  if (options.rehearsal) settings.mark = dozovu::app::kRehearsalMark;
  // A fatal signal ends the record with the line the file keeps prepared.
  if (file) settings.atFatalSignal = dozovu::record::signal_line::writeFromHandler;
  std::unique_ptr<dozovu::TerminalPlatform> platform =
      dozovu::TerminalPlatform::take(*checked, settings, error);
  if (!platform) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return dozovu::kExitNoTerminal;
  }

  // After the terminal is given back: what went wrong with the record, and
  // the status that says so.
  auto recordFault = [&file](int status) {
    if (!file) return status;
    if (file->holdsLines()) {
      // Another process holds the file's lock: the last lines wait for it
      // a few seconds more, and the person is told why the end waits.
      std::fprintf(stderr, "dozovu: zaznam ma zamceny jiny program, cekam na nej...\n");
      file->finish();
    }
    file->checkStillThere();
    if (!file->notice().empty()) std::fprintf(stderr, "%s\n", file->notice().c_str());
    if (file->fault().empty()) return status;
    std::fprintf(stderr, "%s\n", file->fault().c_str());
    return status == dozovu::kExitOk || status == dozovu::kExitBreak ? dozovu::kExitRecordFault
                                                                     : status;
  };
  int status = dozovu::kExitOk;
  try {
    if (recorder) {
      status = dozovu::app::runRecorded(*platform, *recorder, programSettings);
    } else {
      dozovu::Program program(*platform, programSettings);
      status = program.run();
    }
  } catch (const std::bad_alloc&) {
    // Thrown by hand, not by a failed new: the new-handler ends those.
    platform->restore();
    std::fprintf(stderr, "%s\n", dozovu::kNoMemory);
    return recordFault(dozovu::kExitNoTerminal);
  } catch (const std::exception& e) {
    platform->restore();
    std::fprintf(stderr, "dozovu: %s\n", e.what());
    return recordFault(dozovu::kExitNoTerminal);
  }
  platform->restore();
  status = recordFault(status);
  return status;
}
