// dozovu in the browser: the same program over the page's backend, with the
// page told what it shows besides the grid, and the run's record kept from
// the instructions on. The title shows while the page reads the site's
// settings; the visit is checked once they are in, and at the latest
// before the instructions (PageVisit).
#include "console/program_end.h"
#include "page_observer.h"
#include "record/run_recorder.h"
#include "run/program.h"
#include "web_platform.h"
#include "web_record.h"

int main() {
  static dozovu::WebPlatform platform;
  dozovu::pageWired();
  static dozovu::PageVisit visit;
  platform.lookEachTime([] { return visit.look(); });
  static dozovu::PageObserver observer;
  static dozovu::PageSink sink;
  static dozovu::record::RunRecorder recorder(
      sink, dozovu::record::BeginAtInstructions{[] {
        return dozovu::pageRunInfo(DOZOVU_VERSION, visit.candidate(), visit.station());
      }},
      [] { return platform.now(); },
      // What the page keeps the candidate can open: no verdicts in it.
      dozovu::record::RecorderSettings{.cutOff = dozovu::record::Ending::kLeft,
                                       .writesCorrect = false});
  int status = dozovu::kExitOk;
  {
    dozovu::Program program(platform);
    program.listen(&visit);  // first: a refusal is heard by nobody else
    program.listen(&recorder);
    program.listen(&observer);
    status = program.run();
  }
  // A refused visit shows its message instead of the test, and no end.
  if (!visit.refused()) platform.finish(status);
  return status;
}
