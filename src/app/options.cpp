/*
 * Turns the command line into Options or one error text, driven by a table of option rows that
 * also feeds the usage and help texts. parseOptions() first looks for an option beyond help and
 * version; without one, plainLine() judges the whole line. Otherwise getopt_long splits the
 * arguments and exactly() reads each option again. Rules between options are checked only after
 * the last argument, so --candidate may stand before the --record it needs. getopt_long keeps its
 * place in global variables, so calls must not overlap.
 */
#include "app/options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

#include "app/help_text.h"
#include "record/candidate.h"
#include "record/record_text.h"

namespace dozovu::app {

namespace {

using enum OptionId;
constexpr auto kAlone = OptionGroup::kAlone;
constexpr auto kTest = OptionGroup::kTest;
// This name and the next end in Group because the using enum above already brings in OptionId's
// kReport and kServe.
constexpr auto kReportGroup = OptionGroup::kReport;
constexpr auto kServeGroup = OptionGroup::kServe;
constexpr std::nullopt_t kNone = std::nullopt;

// clang-format off
constexpr OptionRow kOptionRows[] = {
    // id        name         short value        group         needs    leads  oneOf, help
    {kHelp,      "help",      'h',  nullptr,     kAlone,       kNone,   false, 1,
     "tato napoveda"},
    {kVersion,   "version",   'V',  nullptr,     kAlone,       kNone,   false, 1,
     "verze programu"},
    {kRecord,    "record",    0,    "SOUBOR",    kTest,        kNone,   false, 0,
     "zaznam behu pripojeny na konec SOUBORu (JSON Lines)"},
    {kCandidate, "candidate", 0,    "ID",        kTest,        kRecord, false, 0,
     "ID uchazece v zaznamu (kod, ne jmeno)"},
    {kProctored, "proctored", 0,    nullptr,     kTest,        kNone,   false, 4,
     "Ctrl+C a Ctrl+Z z klavesnice nic nedelaji"},
    {kRehearsal, "rehearsal", 0,    nullptr,     kTest,        kNone,   false, 4,
     "nacvik: cely test s hodinami 60x rychlejsimi"},
    {kReport,    "report",    0,    "SOUBOR...", kReportGroup, kNone,   true,  0,
     "prehled zaznamu (- je standardni vstup)"},
    {kRun,       "run",       0,    "ID",        kReportGroup, kReport, false, 0,
     "jeden beh (zacatek jeho ID, nebo ID uchazece)"},
    {kCsv,       "csv",       0,    nullptr,     kReportGroup, kReport, false, 0,
     "prehled jako CSV"},
    {kAnswers,   "answers",   0,    nullptr,     kReportGroup, kReport, false, 2,
     "vsechny odpovedi vsech behu"},
    {kItems,     "items",     0,    nullptr,     kReportGroup, kReport, false, 2,
     "statistika uloh"},
    {kGroups,    "groups",    0,    nullptr,     kReportGroup, kReport, false, 2,
     "spravne odpovedi ve skupinach kazdeho behu"},
    {kXlsx,      "xlsx",      0,    "VYSTUP",    kReportGroup, kReport, false, 0,
     "sesit pro tabulkove programy"},
    {kUtc,       "utc",       0,    nullptr,     kReportGroup, kReport, false, 0,
     "casy v prehledu v UTC (jinak v zone tohoto pocitace)"},
    {kFollow,    "follow",    0,    nullptr,     kReportGroup, kReport, false, 0,
     "zivy prehled v terminalu, obnovovany s pribyvajicimi\n"
     "radky; konec: Ctrl+C"},
    {kSince,     "since",     0,    "DATUM",     kReportGroup, kReport, false, 0,
     "jen behy zacate od DATUM (2026-12-24 nebo\n"
     "2026-12-24T10:30, cas jako v tabulce)"},
    {kUntil,     "until",     0,    "DATUM",     kReportGroup, kReport, false, 0,
     "jen behy zacate do DATUM (datum: cely den)"},
    {kHost,      "host",      0,    "POCITAC",   kReportGroup, kReport, false, 0,
     "jen behy z pocitace tohoto jmena"},
    {kCandidatePrefix, "candidate-prefix", 0, "ZACATEK", kReportGroup, kReport, false, 0,
     "jen uchazeci, jejichz ID takto zacina"},
    {kFirst,     "first",     0,    nullptr,     kReportGroup, kReport, false, 0,
     "jen prvni uplny beh kazdeho uchazece"},
    {kNorms,     "norms",     0,    "ZAZNAM...", kReportGroup, kReport, false, 0,
     "percentil, z, T a stanin vuci behum zaznamu\n"
     "(prvni uplny beh kazdeho uchazece)"},
    {kSheet,     "sheet",     0,    "VYSTUP",    kReportGroup, kReport, false, 0,
     "list vysledku k tisku (HTML): s --run jednoho\n"
     "uchazece, jinak prehled tridy"},
    {kMerge,     "merge",     0,    "VYSTUP",    kReportGroup, kReport, false, 0,
     "jeden cisty zaznam: kazdy radek jednou, behy\n"
     "podle zacatku, poskozene radky vynechany"},
    {kForce,     "force",     0,    nullptr,     kReportGroup, kMerge,  false, 0,
     "s --merge smi byt existujici VYSTUP prepsan"},
    {kErase,     "erase",     0,    "ID",        kReportGroup, kMerge,  false, 0,
     "vynechat vsechny behy uchazece ID (lze opakovat)", false, true},
    {kServe,     "serve",     0,    "[ADRESA:]PORT", kServeGroup, kNone, true, 0,
     "server pro tridu: stranka testu, odkazy uchazecu,\n"
     "zaznam vsech behu, zivy prehled (adresa 127.0.0.1,\n"
     "neni-li uvedena); konec: Ctrl+C"},
    {kCandidates, "candidates", 0,  "SEZNAM",    kServeGroup,  kServe,  false, 3,
     "soubor s jednim ID uchazece na radek: kazdy\n"
     "dostane vlastni odkaz (vypsane na standardni vystup)", true},
    {kOpen,      "open",      0,    nullptr,     kServeGroup,  kServe,  false, 3,
     "misto seznamu kdokoli s libovolnym ?candidate=", true},
    {kSite,      "site",      0,    "SLOZKA",    kServeGroup,  kServe,  false, 0,
     "stranka webove verze (vychozi: nainstalovana)"},
};
// clang-format on

// Each row stands at its id's place: rowOf() finds it there.
constexpr bool inIdOrder() {
  for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
    if (static_cast<std::size_t>(kOptionRows[i].id) != i) return false;
  }
  return true;
}
// A row put out of enum order stops the build; otherwise rowOf() would return the wrong row and
// the checks on seen[], which is indexed by id, would read the wrong flag.
static_assert(inIdOrder());

// getopt_long's value for a row: its short letter, else past every byte.
int getoptValue(const OptionRow& row) {
  // For example, kHelp gives 'h' and kRecord, at place 2, gives 1002. Starting at 1000 also keeps
  // the values clear of '?' and ':', which getopt_long returns for errors.
  return row.shortName != 0 ? row.shortName : 1000 + static_cast<int>(row.id);
}

const OptionRow& rowOf(OptionId id) {
  return kOptionRows[static_cast<std::size_t>(id)];
}

// The option `arg` names exactly ("--name" or "--name=..."), if any.
const OptionRow* exactly(std::string_view arg) {
  // The character after the name must be '=', so "--candidates" is not taken for --candidate: at
  // the place after the shorter name it has 's'. An abbreviation such as "--rec" matches no row.
  for (const OptionRow& s : kOptionRows) {
    std::string full = std::string("--") + s.name;
    if (arg == full || (arg.size() > full.size() && arg.substr(0, full.size()) == full &&
                        arg[full.size()] == '=')) {
      return &s;
    }
  }
  // A short option matches only as an argument of its own: "-h" does, the cluster "-hV" does not.
  for (const OptionRow& s : kOptionRows) {
    if (s.shortName != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == s.shortName) return &s;
  }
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
    // exactly() accepts "--help=x" as naming --help, so the '=' is looked for separately: neither
    // option here takes a value.
    if (s == nullptr || s->group != OptionGroup::kAlone ||
        arg.find('=') != std::string_view::npos) {
      parsed.error = "dozovu: neznamy argument '" + shownArg(arg) + "'; viz dozovu --help\n";
      return parsed;
    }
    // Help wins over version in either order: "--version --help" overwrites the version mode, and
    // "--help --version" keeps the help mode. With no arguments the mode stays as Options sets it.
    if (s->id == kHelp) parsed.options.mode = Options::Mode::kHelp;
    if (s->id == kVersion && parsed.options.mode != Options::Mode::kHelp)
      parsed.options.mode = Options::Mode::kVersion;
  }
  return parsed;
}

}  // namespace

// The span looks into a table with static storage, so callers may keep it and the rows' addresses
// for as long as the program runs.
std::span<const OptionRow> optionRows() {
  return kOptionRows;
}

ParsedOptions parseOptions(int argc, char* const* argv) {
  // One option outside the alone group is enough to send the line to the full parser. There --help
  // and --version are refused, so "--record F --help" is an error, not a request for help.
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    const OptionRow* s = exactly(argv[i]);
    any = any || (s != nullptr && s->group != OptionGroup::kAlone);
  }
  if (!any) return plainLine(argc, argv);

  ParsedOptions parsed;
  // Both references point into parsed, so what is written through them is already in the result
  // that is returned.
  Options& o = parsed.options;
  ReportOptions& r = o.report;
  // Takes a message without its final period, which is added here. The result may hold options
  // read before the fault, so a caller must look at error before options.
  auto fail = [&](const std::string& message) {
    parsed.error = "dozovu: " + message + ".\n" + usageLine() + "\n";
    return parsed;
  };
  auto unknown = [&](std::string_view arg) {
    return fail("nezname nebo nadbytecne argumenty: " + shownArg(arg));
  };

  // The extra entry stays all zero: getopt_long finds the end of the table by it.
  option longs[std::size(kOptionRows) + 1] = {};
  for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
    const OptionRow& s = kOptionRows[i];
    longs[i] = {s.name, s.value ? required_argument : no_argument, nullptr, getoptValue(s)};
  }
  // Being optional, these tell an option that was given from one that was not, even when its value
  // is empty, as in "--record=".
  std::optional<std::string> record, report;
  // Where a bare argument goes: the files of --report or of --norms.
  std::vector<std::string>* files = nullptr;
  bool seen[std::size(kOptionRows)] = {};
  // getopt is told not to print (opterr), not to reorder ('+': it stops at
  // the first argument that is no option) and, through ':', to tell a
  // missing value apart; names are checked for exactness after it.
  opterr = 0;
  // Zero makes glibc's getopt start afresh, so an earlier scan in the same process leaves nothing
  // behind.
  optind = 0;
  for (;;) {
    // The index is taken before the call because getopt_long moves optind past what it reads. On
    // the first round optind is still 0, while reading starts at argument 1.
    int at = optind == 0 ? 1 : optind;
    int id = getopt_long(argc, argv, "+:hV", longs, nullptr);
    if (id == -1) {
      // "--" (which getopt steps over), or an argument that is no option:
      // a further file to report on, once --report has been given.
      if (at < argc && std::strcmp(argv[at], "--") == 0) return unknown(argv[at]);
      if (optind >= argc) break;
      // A bare argument goes to the list opened last: "--report a b --norms c d" gives files a, b
      // and norms c, d. Before either option there is no list, and the argument is an error.
      if (files == nullptr) return unknown(argv[optind]);
      files->emplace_back(argv[optind]);
      // getopt_long does not step over an argument that is no option; without this the loop would
      // meet the same one forever.
      ++optind;
      continue;
    }
    const std::string_view given = argv[at];
    const OptionRow* s = exactly(given);
    // getopt_long would resolve an unambiguous abbreviation such as "--rec"; exactly() finds no
    // row for it, so it ends here.
    if (s == nullptr || s->group == OptionGroup::kAlone) return unknown(given);
    std::string name = std::string("--") + s->name;
    bool joined = given.find('=') != std::string_view::npos;
    // Comes before the test for '?', which getopt_long also returns for "--csv=x", so that the
    // message names the real trouble.
    if (!s->value && joined) return fail(name + " nema hodnotu");
    if (id == '?' || (getoptValue(*s) != id && id != ':')) return unknown(given);
    // A value that begins with "--" can only be given joined: "--record=--x" is accepted,
    // "--record --x" is refused. A lone "-" passes, which --report needs for standard input.
    if (s->value) {
      // Missing, or the next argument is an option rather than a value.
      if (id == ':' || (!joined && std::string_view(optarg).substr(0, 2) == "--"))
        return fail(name + " chybi hodnota");
    }
    const auto index = static_cast<std::size_t>(s->id);
    // Without this a second --record would silently replace the first. --erase is marked as
    // repeatable, and each use adds its ID to the list.
    if (seen[index] && !s->repeats) return fail(name + " je uvedeno dvakrat");
    seen[index] = true;
    // optarg is read only for an option with a value; for the others it is null, and a string must
    // not be built from that.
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
      case kRehearsal:
        o.rehearsal = true;
        break;
      case kReport:
        report = value;
        // The value is the first file of the list; pointing files at the same list lets the bare
        // arguments that follow join it.
        r.files.push_back(value);
        files = &r.files;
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
      case kUtc:
        r.utc = true;
        break;
      case kFollow:
        r.follow = true;
        break;
      case kSince:
        r.since = value;
        break;
      case kUntil:
        r.until = value;
        break;
      case kHost:
        r.host = value;
        break;
      case kCandidatePrefix:
        r.candidatePrefix = value;
        break;
      case kFirst:
        r.first = true;
        break;
      case kNorms:
        r.norms.push_back(value);
        files = &r.norms;
        break;
      case kSheet:
        r.sheet = value;
        break;
      case kMerge:
        r.merge = value;
        break;
      case kForce:
        r.force = true;
        break;
      case kErase:
        r.erase.push_back(value);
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
      // Not reached in practice, as the alone group was refused before the switch.
      case kHelp:
      case kVersion:
        return unknown(given);
    }
  }
  auto was = [&](OptionId id) { return seen[static_cast<std::size_t>(id)]; };
  // The server's line is judged whole in this branch and returns from it, so the checks further
  // down apply to the test and the report only.
  if (was(kServe)) {
    if (report) return fail("--serve a --report nelze spojit");
    if (o.candidate || o.proctored) return fail("--candidate a --proctored jen pri testu");
    if (o.rehearsal) return fail("--rehearsal a --serve nelze spojit");
    for (const OptionRow& row : kOptionRows) {
      if (row.group == OptionGroup::kReport && !row.leads && was(row.id))
        return fail(std::string("--") + row.name + " jen spolu s --report");
    }
    if (!record) return fail("--serve potrebuje --record SOUBOR");
    // Equal answers mean both or neither were given, and exactly one is wanted; was(kOpen) then
    // tells which of the two it is.
    if (was(kCandidates) == was(kOpen))
      return fail(was(kOpen) ? "--candidates a --open nelze spojit"
                             : "--serve potrebuje --candidates SEZNAM (odkaz pro kazdeho "
                               "uchazece) nebo --open (kdokoli s libovolnym ID)");
    // For the server the path goes into serve.record, and o.record stays unset.
    o.serve.record = *record;
    o.mode = Options::Mode::kServe;
    return parsed;
  }
  for (OptionId id : {kCandidates, kOpen, kSite}) {
    if (was(id)) return fail(std::string("--") + rowOf(id).name + " jen spolu s --serve");
  }
  if (record && report) return fail("--record a --report nelze spojit");
  for (const OptionRow& row : kOptionRows) {
    // Looks one step up, yet a chain still holds because each row is checked: --force needs
    // --merge and --merge needs --report, so "--force --merge V" fails at --merge.
    if (row.needs && seen[static_cast<std::size_t>(row.id)] &&
        !seen[static_cast<std::size_t>(*row.needs)]) {
      return fail(std::string("--") + row.name + " jen spolu s --" + rowOf(*row.needs).name);
    }
  }
  // The table gives --proctored and --rehearsal no needs, so the loop above lets them pass beside
  // --report.
  if (o.proctored && report) return fail("--proctored jen pri testu");
  if (o.rehearsal && report) return fail("--rehearsal jen pri testu");
  // The test's options of one set (oneOf) exclude each other.
  for (const OptionRow& a : kOptionRows) {
    for (const OptionRow& b : kOptionRows) {
      // Set 0 means no set. Comparing the ids takes each pair once, the lower first, so the
      // message always reads "--proctored a --rehearsal" whatever the order on the line.
      if (a.group == kTest && b.group == kTest && a.oneOf != 0 && a.oneOf == b.oneOf &&
          static_cast<int>(a.id) < static_cast<int>(b.id) && seen[static_cast<std::size_t>(a.id)] &&
          seen[static_cast<std::size_t>(b.id)]) {
        return fail(std::string("--") + a.name + " a --" + b.name + " nelze spojit");
      }
    }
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
    // Without --record this copies an empty optional, and the test runs unrecorded.
    o.record = record;
  }
  return parsed;
}

}  // namespace dozovu::app
