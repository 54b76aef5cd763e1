// dozovu in the browser: the same program over the page's backend, with the
// page told what it shows besides the grid, and the run's record kept from
// the instructions on.
#include "console/program_end.h"
#include "page_observer.h"
#include "record/candidate.h"
#include "record/run_recorder.h"
#include "run/program.h"
#include "web_platform.h"
#include "web_record.h"

int main() {
  static dozovu::WebPlatform platform;
  if (!dozovu::pageReady()) return dozovu::kExitUsage;
  static std::optional<std::string> candidate = dozovu::candidateOfAddress();
  if (candidate) {
    std::string problem = dozovu::record::candidateProblem(*candidate);
    if (!problem.empty()) {
      // The same rules as --candidate; the page says what is wrong.
      dozovu::refuseOnPage(problem + ". Test se nespusti.");
      return dozovu::kExitUsage;
    }
  }
  if (std::optional<std::string> station = dozovu::stationOfPage()) {
    std::string problem = dozovu::record::candidateProblem(*station);
    if (!problem.empty()) {
      dozovu::refuseOnPage("Nazev stanice neni platny (plati pro nej pravidla ID uchazece: " +
                           problem + "). Test se nespusti.");
      return dozovu::kExitUsage;
    }
  }
  static dozovu::PageObserver observer;
  static dozovu::PageSink sink;
  static dozovu::record::RunRecorder recorder(
      sink, dozovu::record::BeginAtInstructions{[] {
        return dozovu::pageRunInfo(DOZOVU_VERSION, candidate);
      }},
      [] { return platform.now(); },
      // What the page keeps the candidate can open: no verdicts in it.
      dozovu::record::RecorderSettings{.cutOff = dozovu::record::Ending::kLeft,
                                       .writesCorrect = false});
  int status = dozovu::kExitOk;
  {
    dozovu::Program program(platform);
    program.listen(&recorder);
    program.listen(&observer);
    status = program.run();
  }
  platform.finish(status);
  return status;
}
