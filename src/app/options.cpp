#include "app/options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

#include "record/candidate.h"
#include "record/record_text.h"

namespace dozovu::app {

const char* const kRecordUsage =
    "Pouziti: dozovu --record SOUBOR [--candidate ID] [--proctored] | "
    "dozovu --report SOUBOR... [--run ID] [--csv] [--answers | --items | --groups] "
    "[--xlsx VYSTUP] | "
    "dozovu --serve [ADRESA:]PORT --record SOUBOR (--candidates SEZNAM | --open) [--site SLOZKA]";

namespace {

enum Id : int {
  kHelp = 'h',
  kVersion = 'V',
  kRecord = 1000,
  kCandidate,
  kProctored,
  kReport,
  kRun,
  kCsv,
  kAnswers,
  kItems,
  kGroups,
  kXlsx,
  kServe,
  kCandidates,
  kOpen,
  kSite,
};

struct OptionRow {
  const char* name;
  Id id;
  bool value;
  bool recordGroup;  // one of the record's or report's options
};

constexpr OptionRow kOptionRows[] = {
    {"help", kHelp, false, false},
    {"version", kVersion, false, false},
    {"record", kRecord, true, true},
    {"candidate", kCandidate, true, true},
    {"proctored", kProctored, false, true},
    {"report", kReport, true, true},
    {"run", kRun, true, true},
    {"csv", kCsv, false, true},
    {"answers", kAnswers, false, true},
    {"items", kItems, false, true},
    {"groups", kGroups, false, true},
    {"xlsx", kXlsx, true, true},
    {"serve", kServe, true, true},
    {"candidates", kCandidates, true, true},
    {"open", kOpen, false, true},
    {"site", kSite, true, true},
};

const OptionRow* rowOf(int id) {
  for (const OptionRow& s : kOptionRows) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

// The option `arg` names exactly ("--name" or "--name=..."), if any.
const OptionRow* exactly(std::string_view arg) {
  for (const OptionRow& s : kOptionRows) {
    std::string full = std::string("--") + s.name;
    if (arg == full || (arg.size() > full.size() && arg.substr(0, full.size()) == full &&
                        arg[full.size()] == '=')) {
      return &s;
    }
  }
  if (arg == "-h") return rowOf(kHelp);
  if (arg == "-V") return rowOf(kVersion);
  return nullptr;
}

std::string shownArg(std::string_view arg) {
  return record::printable(arg);
}

// The command line without record or report options: -h, --help, -V,
// --version and nothing else.
ParsedOptions plainLine(int argc, char* const* argv) {
  ParsedOptions parsed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const OptionRow* s = exactly(arg);
    if (s == nullptr || s->recordGroup || arg.find('=') != std::string_view::npos) {
      parsed.error = "dozovu: neznamy argument '" + shownArg(arg) + "'; viz dozovu --help\n";
      return parsed;
    }
    if (s->id == kHelp) parsed.options.mode = Options::Mode::kHelp;
    if (s->id == kVersion && parsed.options.mode != Options::Mode::kHelp)
      parsed.options.mode = Options::Mode::kVersion;
  }
  return parsed;
}

}  // namespace

ParsedOptions parseOptions(int argc, char* const* argv) {
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    const OptionRow* s = exactly(argv[i]);
    any = any || (s != nullptr && s->recordGroup);
  }
  if (!any) return plainLine(argc, argv);

  ParsedOptions parsed;
  Options& o = parsed.options;
  ReportOptions& r = o.report;
  auto fail = [&](const std::string& message) {
    parsed.error = "dozovu: " + message + ".\n" + kRecordUsage + "\n";
    return parsed;
  };
  auto unknown = [&](std::string_view arg) {
    return fail("nezname nebo nadbytecne argumenty: " + shownArg(arg));
  };

  option longs[std::size(kOptionRows) + 1] = {};
  for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
    const OptionRow& s = kOptionRows[i];
    longs[i] = {s.name, s.value ? required_argument : no_argument, nullptr, s.id};
  }
  std::optional<std::string> record, report;
  bool seen[kSite + 1] = {};
  // getopt is told not to print (opterr), not to reorder ('+': it stops at
  // the first argument that is no option) and, through ':', to tell a
  // missing value apart; names are checked for exactness after it.
  opterr = 0;
  optind = 0;
  for (;;) {
    int at = optind == 0 ? 1 : optind;
    int id = getopt_long(argc, argv, "+:hV", longs, nullptr);
    if (id == -1) {
      // "--" (which getopt steps over), or an argument that is no option:
      // a further file to report on, once --report has been given.
      if (at < argc && std::strcmp(argv[at], "--") == 0) return unknown(argv[at]);
      if (optind >= argc) break;
      if (!report) return unknown(argv[optind]);
      r.files.emplace_back(argv[optind]);
      ++optind;
      continue;
    }
    const std::string_view given = argv[at];
    const OptionRow* s = exactly(given);
    if (s == nullptr || !s->recordGroup) return unknown(given);
    std::string name = std::string("--") + s->name;
    bool joined = given.find('=') != std::string_view::npos;
    if (!s->value && joined) return fail(name + " nema hodnotu");
    if (id == '?' || (s->id != id && id != ':')) return unknown(given);
    if (s->value) {
      // Missing, or the next argument is an option rather than a value.
      if (id == ':' || (!joined && std::string_view(optarg).substr(0, 2) == "--"))
        return fail(name + " chybi hodnota");
    }
    if (seen[s->id]) return fail(name + " je uvedeno dvakrat");
    seen[s->id] = true;
    std::string value = s->value ? std::string(optarg) : std::string();
    switch (s->id) {
      case kRecord:
        record = value;
        break;
      case kCandidate:
        o.candidate = value;
        break;
      case kProctored:
        o.proctored = true;
        break;
      case kReport:
        report = value;
        r.files.push_back(value);
        break;
      case kRun:
        r.run = value;
        break;
      case kCsv:
        r.csv = true;
        break;
      case kAnswers:
        r.answers = true;
        break;
      case kItems:
        r.items = true;
        break;
      case kGroups:
        r.groups = true;
        break;
      case kXlsx:
        r.xlsx = value;
        break;
      case kServe:
        o.serve.listen = value;
        break;
      case kCandidates:
        o.serve.candidates = value;
        break;
      case kOpen:
        o.serve.open = true;
        break;
      case kSite:
        o.serve.site = value;
        break;
      default:
        return unknown(given);
    }
  }
  if (seen[kServe]) {
    if (report) return fail("--serve a --report nelze spojit");
    if (o.candidate || o.proctored) return fail("--candidate a --proctored jen pri testu");
    for (Id id : {kRun, kCsv, kAnswers, kItems, kGroups, kXlsx}) {
      if (seen[id]) return fail(std::string("--") + rowOf(id)->name + " jen spolu s --report");
    }
    if (!record) return fail("--serve potrebuje --record SOUBOR");
    if (seen[kCandidates] == seen[kOpen])
      return fail(seen[kOpen] ? "--candidates a --open nelze spojit"
                              : "--serve potrebuje --candidates SEZNAM (odkaz pro kazdeho "
                                "uchazece) nebo --open (kdokoli s libovolnym ID)");
    o.serve.record = *record;
    o.mode = Options::Mode::kServe;
    return parsed;
  }
  for (Id id : {kCandidates, kOpen, kSite}) {
    if (seen[id]) return fail(std::string("--") + rowOf(id)->name + " jen spolu s --serve");
  }
  if (record && report) return fail("--record a --report nelze spojit");
  if (o.candidate && !record) return fail("--candidate jen spolu s --record");
  if (o.proctored && report) return fail("--proctored jen pri testu");
  for (Id id : {kRun, kCsv, kAnswers, kItems, kGroups, kXlsx}) {
    if (seen[id] && !report)
      return fail(std::string("--") + rowOf(id)->name + " jen spolu s --report");
  }
  if (o.candidate) {
    std::string problem = record::candidateProblem(*o.candidate);
    if (!problem.empty()) return fail(problem);
  }
  if (report) {
    std::string problem = report::reportRequestProblem(r);
    if (!problem.empty()) return fail(problem);
    o.mode = Options::Mode::kReport;
  } else {
    o.record = record;
  }
  return parsed;
}

}  // namespace dozovu::app
