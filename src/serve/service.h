#pragma once
// What the class server answers, apart from HTTP's wire: a request's
// method, path and the few parameters it may carry in, an answer out. The
// routing table, the token and key checks, the limits and the handlers of
// every address; src/serve/http_server.* puts it on the network.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serve/live_runs.h"
#include "serve/record_store.h"
#include "serve/site_files.h"
#include "serve/tokens.h"

namespace dozovu::serve {

// A post's body and a heartbeat's.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMaxBeatBytes = std::size_t{4} * 1024;

// The content security policy of the page, given with every answer.
inline constexpr const char* kContentPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

enum class Route {
  kSiteFile,
  kSettings,  // site.json
  kCollect,
  kAlive,
  kAdminPage,
  kAdminScript,
  kAdminStyle,
  kAdminRuns,
  kReportCsv,
  kAnswersCsv,
  kReportXlsx,
};

struct Routed {
  Route route = Route::kSiteFile;
  bool post = false;  // the address takes POST, else GET and HEAD
};
// The route of a (decoded) path; anything not in the table is a site file.
Routed routeOf(std::string_view path);

struct Request {
  std::string method;
  std::string path;  // decoded, without the query
  // The query's parameters, as far as the server reads any.
  std::optional<std::string> token;      // t
  std::optional<std::string> key;        // k
  std::optional<std::string> candidate;  // candidate
  std::string contentType;
  std::string body;
  bool bodyTooLarge = false;  // more than the route takes: `body` was not kept
};

struct Reply {
  int status = 200;
  std::string type = "text/plain; charset=utf-8";
  std::string body;
  const SiteFile* file = nullptr;  // the body is a site file's bytes
  int fd = -1;                     // the body is this file's (a download); the answer owns it
  std::uint64_t fdSize = 0;
  bool noStore = false;
  std::vector<std::pair<std::string, std::string>> headers;
};

enum class Download { kReportCsv, kAnswersCsv, kReportXlsx };

class Service {
 public:
  using ReportRunner = std::function<Reply(Download)>;
  using Log = std::function<void(const std::string&)>;
  Service(const SiteFiles& site, RecordStore& store, const Tokens& tokens, bool open,
          ReportRunner report, Log log);

  Reply handle(const Request& request);

  // How many lines every post so far has carried, stored and repeated.
  struct Counts {
    std::uint64_t stored = 0, repeats = 0, refused = 0, faults = 0;
  };
  Counts counts() const;

 private:
  Reply settings(const Request& request);
  Reply collect(const Request& request);
  Reply alive(const Request& request);
  Reply admin(Route route, const Request& request);

  const SiteFiles& site_;
  RecordStore& store_;
  const Tokens& tokens_;
  bool open_;
  ReportRunner report_;
  Log log_;
  LiveRuns live_;
  mutable std::mutex countsMutex_;
  Counts counts_;
};

// The admin page's three files, built into the server.
struct AdminAsset {
  std::string_view bytes;
  std::string_view type;
};
AdminAsset adminAsset(Route route);

}  // namespace dozovu::serve
