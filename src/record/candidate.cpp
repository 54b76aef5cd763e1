/*
 * Checks an id in stages, returning the first problem found as a Czech clause.
 */
#include "record/candidate.h"

#include <optional>

#include "record/record_text.h"

namespace dozovu::record {

std::string candidateProblem(std::string_view id) {
  std::optional<std::u32string> chars = decodeUtf8(id);
  if (!chars) return "ID uchazece neni platny text v UTF-8";
  if (chars->empty()) return "ID uchazece je prazdne";
  // Counts decoded characters, not bytes, so 64 accented letters still fit.
  if (chars->size() > 64) return "ID uchazece je delsi nez 64 znaku";
  for (char32_t c : *chars) {
    if (isControl(c)) return "ID uchazece obsahuje ridici znak";
    if (turnsDirection(c)) return "ID uchazece obsahuje znak, ktery meni smer textu";
  }
  // front() needs the empty check above to have passed.
  char32_t first = chars->front();
  if (first == U'=' || first == U'+' || first == U'-' || first == U'@')
    return "ID uchazece nesmi zacinat znakem =, +, - ani @";
  return "";
}

}  // namespace dozovu::record
