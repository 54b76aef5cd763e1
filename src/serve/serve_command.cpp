/*
 * Takes the class server from its options to its exit status. runServe turns the listen text into
 * a socket address, reads the candidates and the site, opens the record and its key, and joins
 * them in a Service that HttpServer puts on the network. It then prints the links and waits for a
 * signal. Signals must be blocked before the server starts, and at the end the server goes first,
 * then the counts are read, then the record is closed.
 */
#include "serve/serve_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "app/helper_exec.h"
#include "console/program_end.h"
#include "record/candidate.h"
#include "record/record_text.h"
#include "serve/http_server.h"
#include "serve/record_store.h"
#include "serve/report_downloads.h"
#include "serve/service.h"
#include "serve/site_files.h"
#include "serve/tokens.h"

namespace dozovu::serve {
namespace {

// Goes to stderr, so that stdout carries nothing but the links and can be redirected to a file.
void logLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", record::printable(line).c_str());
}

// Enough descriptors for every connection the server takes.
void raiseDescriptorLimit() {
  // Raises the soft limit to the hard one, which needs no privilege; if that fails, the server
  // goes on with the limit it has.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::string hostName() {
  char name[256] = {};
  // gethostname need not end a cut name with a zero; the zeroed array and the byte held back see
  // to it.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace

std::string parseListen(const std::string& text, ListenAddress& out) {
  std::string host = "127.0.0.1";
  std::string port = text;
  if (!text.empty() && text.front() == '[') {
    // An IPv6 address has colons of its own, hence the brackets. In "[::1]:8000" the closing one
    // is at 4, so the host is the three characters from 1 and the port starts at 6.
    std::size_t close = text.find("]:");
    if (close == std::string::npos) return "adresa IPv6 se pise [ADRESA]:PORT";
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (std::size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  // The length and digit tests come first so that stoul can neither throw nor overflow; "65536"
  // passes them and is refused by its value.
  if (port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos || std::stoul(port) > 65535)
    return "port '" + record::printable(port) + "' neni cislo od 0 do 65535";
  out = ListenAddress{};
  out.port = static_cast<std::uint16_t>(std::stoul(port));
  if (host == "localhost") host = "127.0.0.1";
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.address);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(out.port);
    // A wildcard address is good to listen on but not to put in a link, so the links name the
    // machine instead.
    out.host = host == "0.0.0.0" ? hostName() : host;
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(out.port);
    out.host = host == "::" ? hostName() : "[" + host + "]";
  } else {
    return "adresa '" + record::printable(host) +
           "' neni adresa IPv4 ani [IPv6] (napr. 127.0.0.1, 192.168.1.10 nebo 0.0.0.0)";
  }
  return "";
}

std::string readCandidates(const std::string& path, std::vector<std::string>& ids) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "seznam uchazecu '" + record::printable(path) + "' nelze precist";
  std::set<std::string> seen;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A list with CRLF line ends would otherwise leave the return in the id.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::string problem = record::candidateProblem(line);
    if (problem.empty() && !seen.insert(line).second) problem = "ID uchazece je v seznamu dvakrat";
    if (!problem.empty())
      return "seznam uchazecu '" + record::printable(path) + "', radek " + std::to_string(number) +
             ": " + problem;
    ids.push_back(line);
    if (ids.size() > 1'000'000) return "seznam uchazecu je delsi nez milion radku";
  }
  // getline stops in the same way at the end and on a read error; without this test a list cut
  // short could pass as whole.
  if (in.bad()) return "seznam uchazecu '" + record::printable(path) + "' nelze precist";
  if (ids.empty()) return "seznam uchazecu '" + record::printable(path) + "' je prazdny";
  return "";
}

int runServe(const app::ServeOptions& options) {
  auto refuse = [](const std::string& line) {
    logLine(line);
    return kExitUsage;
  };
  ListenAddress listen;
  if (std::string problem = parseListen(options.listen, listen); !problem.empty())
    return refuse("dozovu: --serve: " + problem + ".");
  std::vector<std::string> candidates;
  if (options.candidates) {
    if (std::string problem = readCandidates(*options.candidates, candidates); !problem.empty())
      return refuse("dozovu: " + problem + ".");
  }
  std::string error;
  std::string siteDir = options.site ? *options.site : defaultSiteDir(app::selfFolder());
  if (siteDir.empty())
    return refuse(
        "dozovu: stranka testu neni nainstalovana ani sestavena (cmake --preset web && cmake "
        "--build --preset web); urcete ji volbou --site SLOZKA.");
  std::optional<SiteFiles> site = SiteFiles::load(siteDir, error);
  if (!site) return refuse(error);

  // The signals that end the server are taken by this thread alone, from
  // here on: the server's threads inherit the mask.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  // A full disk's cousins: a file-size limit fails the write instead of
  // killing the server; a client gone mid-answer is no signal either.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  raiseDescriptorLimit();

  std::unique_ptr<RecordStore> store = RecordStore::open(options.record, error);
  if (!store) return refuse(error);
  std::optional<Key> key = loadOrMakeKey(keyPathFor(options.record), error);
  if (!key) return refuse(error);
  Tokens tokens(*key, candidates, options.open);

  std::string self = app::selfFolder();
  std::string program = "/proc/self/exe";
  std::string record = options.record;
  // Keeps references to the site, the store and the tokens, so they must stay until the server
  // that calls it is gone.
  Service service(
      *site, *store, tokens, options.open,
      [program, record](Download what) { return runReportDownload(program, record, what); },
      logLine);
  std::unique_ptr<HttpServer> server = HttpServer::start(service, listen.address, {}, error);
  if (!server) {
    logLine(error);
    return kExitNoTerminal;
  }
  // parseListen lets port 0 through, and with it the system picks a free port, so the links take
  // the number from the server and not from `listen`.
  std::string base = "http://" + listen.host + ":" + std::to_string(server->port()) + "/";
  std::string links = "admin\t" + base + "admin?k=" + tokens.adminKey() + "\n";
  for (const std::string& id : candidates)
    links.append(id).append("\t").append(base).append("?t=").append(tokens.personalToken(id)) +=
        '\n';
  std::fputs(links.c_str(), stdout);
  // Redirected output is buffered, so a full disk may not show until the flush.
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "dozovu: nelze zapsat na standardni vystup: %s\n", std::strerror(errno));
    return kExitNoTerminal;
  }
  std::fprintf(stderr, "dozovu: server bezi na %s (%s), zaznam '%s'; konec: Ctrl+C.\n",
               base.c_str(), options.open ? "kdokoli s libovolnym ID" : "odkazy uchazecu",
               record::printable(options.record).c_str());

  int caught = 0;
  // Blocked signals stay pending, so a Ctrl+C during the start is taken here at once. sigwait
  // returns an error number on failure, hence the loop until 0.
  while (sigwait(&ending, &caught) != 0) {
  }
  server->quiesce();
  server->stop(10);
  server.reset();
  // Read once the server is gone, so that no late post is missing from the totals.
  Service::Counts counts = service.counts();
  std::fprintf(stderr, "dozovu: server skoncil; ulozeno radku: %llu, opakovanych: %llu.\n",
               static_cast<unsigned long long>(counts.stored),
               static_cast<unsigned long long>(counts.repeats));
  store.reset();
  return kExitOk;
}

}  // namespace dozovu::serve
