/*
 * Turns a request into a reply without touching the network. handle looks the path up in a fixed
 * table, checks the method against it and passes the request to one handler. settings gives the
 * page a token, which collect and alive then demand with the lines and heartbeats they take; the
 * admin's pages need a key instead. Heartbeats go into live_, where admin reads them beside the
 * stored runs, and counts_ is touched only under countsMutex_.
 */
#include "serve/service.h"

#include <nlohmann/json.hpp>

#include "record/candidate.h"

namespace dozovu::serve {
namespace {

using nlohmann::json;

struct RouteRow {
  std::string_view path;
  Route route;
  bool post;
};

// Paths match whole, so "/admin/" is not "/admin" and is looked for among the site's files; a path
// listed here hides a site file of the same name. A new route also needs a case in handle or
// admin, else it ends in admin's 404.
constexpr RouteRow kRoutes[] = {
    {"/site.json", Route::kSettings, false},
    {"/collect", Route::kCollect, true},
    {"/alive", Route::kAlive, true},
    {"/admin", Route::kAdminPage, false},
    {"/admin/admin.js", Route::kAdminScript, false},
    {"/admin/admin.css", Route::kAdminStyle, false},
    {"/admin/runs.json", Route::kAdminRuns, false},
    {"/admin/report.csv", Route::kReportCsv, false},
    {"/admin/answers.csv", Route::kAnswersCsv, false},
    {"/admin/report.xlsx", Route::kReportXlsx, false},
};

Reply text(int status, const std::string& body) {
  Reply r;
  r.status = status;
  r.body = body.empty() ? std::string() : body + "\n";
  return r;
}

Reply noContent() {
  Reply r;
  r.status = 204;
  return r;
}

}  // namespace

Routed routeOf(std::string_view path) {
  for (const RouteRow& row : kRoutes) {
    if (row.path == path) return {row.route, row.post};
  }
  return {Route::kSiteFile, false};
}

Service::Service(const SiteFiles& site, RecordStore& store, const Tokens& tokens, bool open,
                 ReportRunner report, Log log)
    : site_(site),
      store_(store),
      tokens_(tokens),
      open_(open),
      report_(std::move(report)),
      log_(std::move(log)) {}

Service::Counts Service::counts() const {
  // stored and repeats of one post are added under a single lock, so a copy made under it never
  // shows half a post.
  std::lock_guard lock(countsMutex_);
  return counts_;
}

Reply Service::handle(const Request& request) {
  const bool get = request.method == "GET" || request.method == "HEAD";
  if (!get && request.method != "POST") {
    Reply r = text(405, "metoda neni povolena");
    r.headers.emplace_back("Allow", "GET, HEAD, POST");
    return r;
  }
  const Routed routed = routeOf(request.path);
  // Equal means a mismatch: GET /collect has both true and is told to use POST, POST /admin has
  // both false and is told GET, HEAD. A POST to an unknown path therefore gets 405, not 404.
  if (routed.post == get) {
    Reply r = text(405, "metoda neni povolena");
    r.headers.emplace_back("Allow", routed.post ? "POST" : "GET, HEAD");
    return r;
  }
  switch (routed.route) {
    case Route::kSiteFile: {
      const SiteFile* file = site_.find(request.path);
      if (file == nullptr) return text(404, "nenalezeno");
      Reply r;
      // Points into the site's table instead of copying, so the table must outlive the reply.
      r.file = file;
      r.type = file->type;
      return r;
    }
    case Route::kSettings:
      return settings(request);
    case Route::kCollect:
      return collect(request);
    case Route::kAlive:
      return alive(request);
    default:
      return admin(routed.route, request);
  }
}

Reply Service::settings(const Request& request) {
  std::optional<Holder> holder;
  std::string token;
  if (request.token) {
    holder = tokens_.holderOf(*request.token);
    if (!holder) return text(open_ ? 403 : 404, "odkaz neplati");
    token = *request.token;
  } else if (!open_) {
    return text(403, "odkaz neplati: chybi v nem t=");
  } else {
    // --open: whoever comes names their candidate, as on a static site.
    Holder visitor;
    if (request.candidate) {
      std::string problem = record::candidateProblem(*request.candidate);
      if (!problem.empty()) return text(400, problem);
      visitor.candidate = *request.candidate;
    }
    // A visitor who names no candidate gets a token too; the answer then has null for the
    // candidate.
    token = tokens_.visitToken(visitor.candidate);
    holder = visitor;
  }
  json answer = {
      {"record", {{"post", "collect"}}},
      {"token", token},
      {"candidate", holder->candidate ? json(*holder->candidate) : json(nullptr)},
      {"station", nullptr},
      {"alive", "alive"},
  };
  Reply r;
  r.type = "application/json";
  r.body = answer.dump();
  // The answer carries a token, so no cache may keep it.
  r.noStore = true;
  return r;
}

Reply Service::collect(const Request& request) {
  std::optional<Holder> holder;
  if (request.token) holder = tokens_.holderOf(*request.token);
  if (!holder) return text(403, "odkaz neplati");
  // Tested before the body is looked at: an oversized body was not kept, and its empty string
  // would otherwise be answered with 400.
  if (request.bodyTooLarge || request.body.size() > kMaxBodyBytes)
    return text(413, "telo je vetsi nez 64 KiB");
  // A test of the beginning only, so "text/plain;charset=UTF-8" passes.
  if (request.contentType.rfind("text/plain", 0) != 0) return text(415, "telo ma byt text/plain");
  // The loop below relies on this last newline. Without it find would give npos, npos + 1 wraps to
  // 0, nothing would be removed and the loop would never end.
  if (request.body.empty() || request.body.back() != '\n')
    return text(400, "kazdy radek ma koncit znakem noveho radku");

  std::vector<PostedLine> lines;
  std::string_view body = request.body;
  std::size_t number = 0;
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end + 1);
    ++number;
    // Skipped after counting, so that the number in a message is the line's place in the body as
    // sent.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (line.size() > kMaxLineBytes) {
      return text(413, "radek " + std::to_string(number) + " je delsi nez 16 KiB");
    }
    PostedLine posted{line, {}};
    std::string problem = checkLine(line, LineOrigin::kPosted, posted.facts);
    if (!problem.empty()) {
      std::lock_guard lock(countsMutex_);
      // Counts posts, not lines: the first bad line refuses the whole post, and nothing of it has
      // reached the store yet.
      ++counts_.refused;
      return text(400, "radek " + std::to_string(number) + ": " + problem);
    }
    lines.push_back(std::move(posted));
  }
  if (lines.empty()) return text(400, "telo nema zadny radek");

  // The lines go to the store in one call with one receipt stamp. The lock is taken after it, so
  // counts() does not wait for the store.
  StoreResult result = store_.store(*holder, lines, receiptStamp());
  std::lock_guard lock(countsMutex_);
  switch (result.outcome) {
    case StoreResult::Outcome::kStored:
      counts_.stored += result.written;
      counts_.repeats += result.repeats;
      return noContent();
    case StoreResult::Outcome::kRefused:
      ++counts_.refused;
      return text(403, result.why);
    case StoreResult::Outcome::kFault:
      ++counts_.faults;
      // Called with countsMutex_ held, so the log function must not call counts().
      log_("dozovu: zaznam '" + store_.path() + "': " + result.why + ".");
      return text(503, result.why);
  }
  return text(500, "");
}

Reply Service::alive(const Request& request) {
  std::optional<Holder> holder;
  if (request.token) holder = tokens_.holderOf(*request.token);
  if (!holder) return text(403, "odkaz neplati");
  if (request.bodyTooLarge || request.body.size() > kMaxBeatBytes)
    return text(413, "telo je prilis velke");
  BeatBody beat;
  std::string problem = parseBeat(request.body, beat);
  if (!problem.empty()) return text(400, problem);
  if (!beat.run) return noContent();
  if (!store_.mayTell(*beat.run, *holder)) return text(403, "beh patri jinemu uchazeci");
  // The candidate comes from the token's holder, whatever the body says. The time is from the same
  // clock that admin passes to viewRuns, so the two can be compared.
  beat.beat.candidate = holder->candidate;
  beat.beat.atMs = steadyNowMs();
  switch (live_.heard(*beat.run, beat.beat)) {
    case LiveRuns::Heard::kKept:
      return noContent();
    case LiveRuns::Heard::kNotYours:
      return text(403, "beh patri jinemu uchazeci");
    case LiveRuns::Heard::kFull:
      return text(503, "prilis mnoho behu");
  }
  return noContent();
}

Reply Service::admin(Route route, const Request& request) {
  // These two are given without the key, so nothing private may be put in them.
  if (route == Route::kAdminScript || route == Route::kAdminStyle) {
    AdminAsset asset = adminAsset(route);
    Reply r;
    r.type = std::string(asset.type);
    r.body = std::string(asset.bytes);
    r.noStore = true;
    return r;
  }
  if (!request.key || !tokens_.isAdminKey(*request.key)) {
    Reply r = text(403, "klic spravce neplati");
    r.noStore = true;
    return r;
  }
  Reply r;
  switch (route) {
    case Route::kAdminPage: {
      AdminAsset asset = adminAsset(route);
      r.type = std::string(asset.type);
      r.body = std::string(asset.bytes);
      break;
    }
    case Route::kAdminRuns:
      r.type = "application/json";
      r.body = runsJson(viewRuns(store_.snapshot(), live_.beats(), steadyNowMs()));
      break;
    case Route::kReportCsv:
      r = report_(Download::kReportCsv);
      break;
    case Route::kAnswersCsv:
      r = report_(Download::kAnswersCsv);
      break;
    case Route::kReportXlsx:
      r = report_(Download::kReportXlsx);
      break;
    default:
      r = text(404, "nenalezeno");
      break;
  }
  // Set after the switch because a report's reply replaces `r` whole, and failures must not be
  // cached either.
  r.noStore = true;
  return r;
}

}  // namespace dozovu::serve
