#include "record/candidate.h"

#include <cstdio>
#include <optional>

#include "record/record_text.h"

namespace dozovu::record {
namespace {

// U+ and four to six hexadecimal digits, as Unicode names code points.
std::string codePointText(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

std::string candidateProblem(std::string_view id) {
  std::optional<std::u32string> chars = decodeUtf8(id);
  if (!chars) return "ID uchazece neni platny text v UTF-8";
  if (chars->empty()) return "ID uchazece je prazdne";
  if (chars->size() > 64) return "ID uchazece je delsi nez 64 znaku";
  for (char32_t c : *chars) {
    if (isControl(c)) return "ID uchazece obsahuje ridici znak";
    if (turnsDirection(c)) return "ID uchazece obsahuje znak, ktery meni smer textu";
  }
  // Two ids that look the same are one id to whoever reads them.
  if (isBlank(chars->front()) || isBlank(chars->back()))
    return "ID uchazece nesmi zacinat ani koncit mezerou";
  for (char32_t c : *chars) {
    if (showsNothing(c) || (isBlank(c) && c != U' '))
      return "ID uchazece obsahuje neviditelny znak (U+" + codePointText(c) +
             "), ktery by ho odlisil od stejne vypadajiciho ID";
  }
  char32_t first = chars->front();
  if (first == U'=' || first == U'+' || first == U'-' || first == U'@')
    return "ID uchazece nesmi zacinat znakem =, +, - ani @";
  return "";
}

}  // namespace dozovu::record
