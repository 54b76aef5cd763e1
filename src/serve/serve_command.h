#pragma once
// `dozovu --serve [ADDR:]PORT --record FILE (--candidates LIST | --open)
// [--site DIR]`: the class server, from its start (the files read, the
// links printed) to its orderly end on SIGINT or SIGTERM. Its exit status.
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace dozovu::serve {

struct ListenAddress {
  sockaddr_storage address{};
  std::string host;  // as the links name it
  std::uint16_t port = 0;
};
// "8000", "127.0.0.1:8000", "0.0.0.0:8000", "[::1]:8000"; the address is
// 127.0.0.1 unless named. Empty and `out` filled, else why not.
std::string parseListen(const std::string& text, ListenAddress& out);

// The candidates' list: one id a line (blank lines skipped), each by the
// rules of --candidate, none twice. Empty and `ids` filled, else the
// problem, naming the line.
std::string readCandidates(const std::string& path, std::vector<std::string>& ids);

int runServe(const app::ServeOptions& options);

}  // namespace dozovu::serve
