/*
 * Parses the record and report options in one pass over the arguments, then checks which of them
 * may stand together. Parsing stops at the first problem, which is returned as a finished message
 * in the error field. Without any of these options the result is left at its defaults. Candidate
 * ids and report requests get their own checks last, once the combination is known to be allowed.
 */
#include "record/record_options.h"

#include <array>

#include "record/record_text.h"

namespace dozovu::record {
namespace {

constexpr std::array<std::string_view, 9> kNames = {"--record", "--candidate", "--report",
                                                    "--run",    "--csv",       "--answers",
                                                    "--items",  "--groups",    "--xlsx"};

// The report's flags without a value.
bool* flagSlot(std::string_view name, report::ReportRequest& r) {
  // Returns a pointer into the request, so the caller can both test for a repeat and set the flag
  // through it.
  if (name == "--csv") return &r.csv;
  if (name == "--answers") return &r.answers;
  if (name == "--items") return &r.items;
  if (name == "--groups") return &r.groups;
  return nullptr;
}

// The option `arg` names, if it is one of ours ("--name" or "--name=...").
std::optional<std::string_view> ourOption(std::string_view arg) {
  for (std::string_view name : kNames) {
    // The "=" must follow the name directly: "--run=5" gives "--run", while "--runs" matches
    // nothing.
    if (arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                        arg[name.size()] == '=')) {
      return name;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string candidateProblem(std::string_view id) {
  std::optional<std::u32string> chars = decodeUtf8(id);
  if (!chars) return "ID uchazece neni platny text v UTF-8";
  if (chars->empty()) return "ID uchazece je prazdne";
  if (chars->size() > 64) return "ID uchazece je delsi nez 64 znaku";
  for (char32_t c : *chars) {
    if (isControl(c)) return "ID uchazece obsahuje ridici znak";
  }
  return "";
}

ParsedOptions parseRecordOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  bool any = false;
  // Looks ahead for one of the options first; if there is none, other arguments are not refused
  // here.
  for (int i = 1; i < argc; ++i) any = any || ourOption(argv[i]).has_value();
  if (!any) return parsed;

  RecordOptions& o = parsed.options;
  report::ReportRequest& r = o.report;
  std::optional<std::string> record;
  bool reporting = false;
  bool reportFiles = false;               // the words after --report's value are files too
  std::optional<std::string> reportOnly;  // the first report flag
  auto fail = [&](std::string message) {
    parsed.error = "dozovu: " + std::move(message) + ".";
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> name = ourOption(arg);
    // Further files count only right after --report and its value: in "--report a b --csv c", b is
    // a file and c is refused.
    if (!name && reportFiles && arg.substr(0, 2) != "--") {
      r.files.emplace_back(arg);
      continue;
    }
    reportFiles = false;
    if (!name) return fail("nezname nebo nadbytecne argumenty: " + printable(arg));
    if (*name != "--record" && *name != "--candidate" && *name != "--report" && !reportOnly)
      reportOnly = std::string(*name);
    if (bool* flag = flagSlot(*name, r)) {
      // A flag written as "--csv=1" matches by name but differs from it as a whole, which shows
      // the unwanted value.
      if (arg != *name) return fail(std::string(*name) + " nema hodnotu");
      if (*flag) return fail(std::string(*name) + " je uvedeno dvakrat");
      *flag = true;
      continue;
    }
    std::string value;
    // With "=", whatever follows is the value, even if empty or starting with "--". Otherwise the
    // next argument is taken, unless it starts with "--".
    if (arg.size() > name->size()) {
      value = std::string(arg.substr(name->size() + 1));
    } else if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") {
      // Moves the loop index too, so the value is not parsed again as an argument.
      value = argv[++i];
    } else {
      return fail(std::string(*name) + " chybi hodnota");
    }
    if (*name == "--report") {
      if (reporting) return fail("--report je uvedeno dvakrat");
      reporting = true;
      reportFiles = true;
      r.files.push_back(std::move(value));
      continue;
    }
    std::optional<std::string>* slot = *name == "--record"      ? &record
                                       : *name == "--candidate" ? &o.candidate
                                       : *name == "--run"       ? &r.run
                                                                : &r.xlsx;
    // Tests whether the slot is set, not its text, so a repeat after an empty value is still
    // caught.
    if (*slot) return fail(std::string(*name) + " je uvedeno dvakrat");
    *slot = std::move(value);
  }
  if (record && reporting) return fail("--record a --report nelze spojit");
  if (o.candidate && !record) return fail("--candidate jen spolu s --record");
  if (reportOnly && !reporting) return fail(*reportOnly + " jen spolu s --report");
  if (o.candidate) {
    std::string problem = candidateProblem(*o.candidate);
    if (!problem.empty()) return fail(problem);
  }
  if (reporting) {
    std::string problem = report::reportRequestProblem(r);
    if (!problem.empty()) return fail(problem);
  }
  // Exactly one of record and reporting holds here: both together, or neither with some other
  // option, were refused above.
  o.mode = record ? RecordOptions::Mode::kRecord : RecordOptions::Mode::kReport;
  if (record) o.file = *record;
  return parsed;
}

}  // namespace dozovu::record
