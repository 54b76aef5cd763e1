// dozovu in the browser: the same program over the page's backend.
#include "console/program_end.h"
#include "run/program.h"
#include "web_platform.h"

int main() {
  static dozovu::WebPlatform platform;
  int status = dozovu::kExitOk;
  {
    dozovu::Program program(platform);
    status = program.run();
  }
  platform.finish(status);
  return status;
}
