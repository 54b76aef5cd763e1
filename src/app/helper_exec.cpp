/*
 * Finds an executable by where the running program itself lies and replaces the process with it.
 * execHelper() asks findHelper(), which builds its candidates from selfFolder(); an empty string
 * handed up that chain means there is nothing to run.
 */
#include "app/helper_exec.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "console/program_end.h"

namespace dozovu::app {

std::string selfFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string self(path, static_cast<std::size_t>(n));
  std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? "" : self.substr(0, slash);
}

std::string findHelper(const char* name) {
  std::string folder = selfFolder();
  if (folder.empty()) return "";
  for (const std::string& candidate :
       {folder + "/" + name, folder + "/../libexec/dozovu/" + name}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

int execHelper(const char* name, char** argv) {
  std::string path = findHelper(name);
  if (path.empty()) {
    std::fprintf(stderr, "dozovu: chybi pomocny program %s (ma byt vedle programu dozovu).\n",
                 name);
    return kExitNoTerminal;
  }
  // argv[0] points into path's own buffer, so path must live until execv.
  argv[0] = path.data();
  execv(path.c_str(), argv);
  std::fprintf(stderr, "dozovu: pomocny program %s nelze spustit: %s\n", path.c_str(),
               std::strerror(errno));
  return kExitNoTerminal;
}

}  // namespace dozovu::app
