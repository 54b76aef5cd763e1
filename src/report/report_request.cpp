/*
 * Decides whether the options of a report request go together, without opening a file. The answer
 * is the first problem found, as Czech text for the user, or an empty string when there is none.
 * Checks run from the files and views through --xlsx, --follow and --merge to the filters, --sheet
 * and --norms, and their order decides which message is shown. A valid merge is accepted early and
 * skips the rest.
 */
#include "report/report_request.h"

#include <algorithm>

#include "report/filter_time.h"

namespace dozovu::report {
namespace {

// The option must have been given: the path is read without a check.
bool outputNamed(const std::optional<std::string>& path) {
  return !path->empty() && *path != "-";
}

std::string filterProblem(const ReportRequest& r) {
  std::optional<FilterTime> since, until;
  if (r.since && !(since = parseFilterTime(*r.since)))
    return "--since chce datum 2026-12-24 nebo datum a cas 2026-12-24T10:30[:00]";
  if (r.until && !(until = parseFilterTime(*r.until)))
    return "--until chce datum 2026-12-24 nebo datum a cas 2026-12-24T10:30[:00]";
  // --until covers its whole length, so its end is what counts: if it starts at 1000 and lasts 60,
  // a --since of 1059 passes and 1060 is refused.
  if (since && until && since->wall() >= until->wall() + until->lastsSeconds)
    return "--since je az po --until: zadny beh by nezbyl";
  // An option given with an empty value is a mistake, unlike one not given at all.
  if (r.host && r.host->empty()) return "--host chybi jmeno pocitace";
  if (r.candidatePrefix && r.candidatePrefix->empty())
    return "--candidate-prefix chybi zacatek ID uchazece";
  return "";
}

}  // namespace

std::string reportRequestProblem(const ReportRequest& r) {
  if (r.files.empty()) return "--report chybi soubor se zaznamem";
  // Standard input can be read to its end only once, so a second - would find nothing.
  if (std::count(r.files.begin(), r.files.end(), "-") > 1)
    return "standardni vstup (-) lze uvest jen jednou";
  if (std::find(r.files.begin(), r.files.end(), "") != r.files.end())
    return "jmeno souboru se zaznamem je prazdne";
  if (r.run && r.run->empty()) return "--run chybi ID behu nebo uchazece";
  // Counted once and used by the checks below; --items with --groups makes 2 and is refused.
  int views = (r.answers ? 1 : 0) + (r.items ? 1 : 0) + (r.groups ? 1 : 0);
  if (views > 1) return "--answers, --items a --groups nelze spojit";
  if (r.run && (r.answers || r.items))
    return std::string(r.answers ? "--answers" : "--items") +
           " je prehled vsech behu, nelze spojit s --run";
  if (r.xlsx) {
    if (!outputNamed(r.xlsx)) return "--xlsx potrebuje jmeno souboru";
    if (r.csv || views > 0)
      return "sesit --xlsx obsahuje vsechny pohledy, nelze spojit s --csv, --answers, --items ani "
             "--groups";
  }
  // --force and --erase are absent from this list because the next check catches them: they need
  // --merge, which is refused here.
  if (r.follow) {
    if (r.run || r.csv || views > 0 || r.xlsx || r.merge || r.sheet || !r.norms.empty() ||
        r.filtered())
      return "--follow je zivy prehled behu, nelze spojit s --run, --csv, --answers, --items, "
             "--groups, --xlsx, --merge, --sheet, --norms ani s vyberem behu";
    if (std::find(r.files.begin(), r.files.end(), "-") != r.files.end())
      return "--follow sleduje soubory, ne standardni vstup (-)";
  }
  // With both options given, the message names --force.
  if ((r.force || !r.erase.empty()) && !r.merge)
    return std::string(r.force ? "--force" : "--erase") + " jen spolu s --merge";
  if (std::find(r.erase.begin(), r.erase.end(), "") != r.erase.end())
    return "--erase chybi ID uchazece";
  // Filters, --sheet and --norms are refused here, so returning early leaves none of them
  // unchecked.
  if (r.merge) {
    if (!outputNamed(r.merge)) return "--merge potrebuje jmeno souboru";
    if (r.run || r.csv || views > 0 || r.xlsx || r.sheet || !r.norms.empty() || r.filtered())
      return "--merge zapisuje cely zaznam, nelze spojit s pohledy (--run, --csv, --answers, "
             "--items, --groups, --xlsx, --sheet, --norms) ani s vyberem behu";
    return "";
  }
  // A malformed filter is reported before its conflict with --run, so a bad date is named first.
  std::string filters = filterProblem(r);
  if (!filters.empty()) return filters;
  if (r.run && r.filtered())
    return "--run vybira jeden beh, nelze spojit s --since, --until, --host, --candidate-prefix "
           "ani --first";
  // --run and --norms are not refused here: a sheet may show one run, with norms.
  if (r.sheet) {
    if (!outputNamed(r.sheet)) return "--sheet potrebuje jmeno souboru";
    if (r.csv || views > 0 || r.xlsx)
      return "list --sheet je stranka k tisku, nelze spojit s --csv, --answers, --items, "
             "--groups ani --xlsx";
  }
  // Both - and an empty name are refused among the norm files, whether or not - is also among the
  // records.
  if (!r.norms.empty()) {
    if (views > 0)
      return "normy (--norms) patri k tabulce behu, k jednomu behu, sesitu a listu, nelze spojit "
             "s --answers, --items ani --groups";
    if (std::find(r.norms.begin(), r.norms.end(), "-") != r.norms.end() ||
        std::find(r.norms.begin(), r.norms.end(), "") != r.norms.end())
      return "--norms chce jmena souboru se zaznamy (ne standardni vstup)";
  }
  return "";
}

}  // namespace dozovu::report
