// dozovu in the browser: the same program over the page's backend, with the
// page told what it shows besides the grid.
#include "console/program_end.h"
#include "page_observer.h"
#include "run/program.h"
#include "web_platform.h"

int main() {
  static dozovu::WebPlatform platform;
  static dozovu::PageObserver observer;
  int status = dozovu::kExitOk;
  {
    dozovu::Program program(platform, &observer);
    program.context().widgets = &observer;
    program.input().addListener(&observer);
    status = program.run();
  }
  platform.finish(status);
  return status;
}
