#include "report/report_request.h"

#include <algorithm>

namespace dozovu::report {

std::string reportRequestProblem(const ReportRequest& r) {
  if (r.files.empty()) return "--report chybi soubor se zaznamem";
  if (std::count(r.files.begin(), r.files.end(), "-") > 1)
    return "standardni vstup (-) lze uvest jen jednou";
  if (std::find(r.files.begin(), r.files.end(), "") != r.files.end())
    return "jmeno souboru se zaznamem je prazdne";
  if (r.run && r.run->empty()) return "--run chybi ID behu nebo uchazece";
  int views = (r.answers ? 1 : 0) + (r.items ? 1 : 0) + (r.groups ? 1 : 0);
  if (views > 1) return "--answers, --items a --groups nelze spojit";
  if (r.run && (r.answers || r.items))
    return std::string(r.answers ? "--answers" : "--items") +
           " je prehled vsech behu, nelze spojit s --run";
  if (r.xlsx) {
    if (r.xlsx->empty() || *r.xlsx == "-") return "--xlsx potrebuje jmeno souboru";
    if (r.csv || views > 0)
      return "sesit --xlsx obsahuje vsechny pohledy, nelze spojit s --csv, --answers, --items ani "
             "--groups";
  }
  if (r.follow) {
    if (r.run || r.csv || views > 0 || r.xlsx)
      return "--follow je zivy prehled behu, nelze spojit s --run, --csv, --answers, --items, "
             "--groups ani --xlsx";
    if (std::find(r.files.begin(), r.files.end(), "-") != r.files.end())
      return "--follow sleduje soubory, ne standardni vstup (-)";
  }
  return "";
}

}  // namespace dozovu::report
