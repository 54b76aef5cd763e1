#include "app/helper_exec.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "record/record_text.h"

namespace dozovu::app {
namespace {

// The folder of the running program, from the kernel's own link to it.
std::string ownFolder(std::string& why) {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
    why = n < 0 ? std::strerror(errno) : "cesta k programu je prilis dlouha";
    return "";
  }
  path.resize(static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int execHelper(const char* name, char** argv) {
  std::string why;
  std::string folder = ownFolder(why);
  if (!folder.empty()) {
    std::vector<char*> args;
    for (char** a = argv + 1; *a != nullptr; ++a) args.push_back(*a);
    args.push_back(nullptr);
    int firstError = 0;
    for (const std::string& path : {folder + "/" + name, folder + "/../libexec/dozovu/" + name}) {
      args.insert(args.begin(), const_cast<char*>(path.c_str()));
      ::execv(path.c_str(), args.data());
      if (firstError == 0 || errno != ENOENT) firstError = errno;
      args.erase(args.begin());
    }
    why = std::strerror(firstError);
  } else if (why.empty()) {
    why = "slozka programu neni znama";
  }
  std::fprintf(stderr, "dozovu: %s nelze spustit: %s.\n", name, record::printable(why).c_str());
  return 1;
}

}  // namespace dozovu::app
