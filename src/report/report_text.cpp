/*
 * Turns numbers and record text into the strings that report tables and CSV fields are made of.
 * The number functions write with std::to_chars, whose result does not depend on the locale, into
 * a buffer on the stack, and throw std::range_error rather than return a partial text. clockText()
 * builds on integerText(); no state is kept between calls.
 */
#include "report/report_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "record/record_text.h"

namespace dozovu::report {
namespace {

[[noreturn]] void cannotWrite(double value) {
  throw std::range_error("cislo " + std::to_string(value) + " nelze zapsat");
}

}  // namespace

std::string cellText(std::string_view text) {
  return record::replaced(text, record::isControl);
}

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  // A quote inside the field is doubled, so a"b is written as "a""b".
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string shortestText(double value) {
  if (!std::isfinite(value)) cannotWrite(value);
  // The longest shortest form of a double is 24 characters.
  std::array<char, 32> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  if (r.ec != std::errc()) cannotWrite(value);
  return {buf.data(), r.ptr};
}

std::string fixedText(double value, int decimals) {
  // At 17 decimals the longest text is 309 + 1 + 17 + 1 = 328 characters; a higher limit needs a
  // larger buffer.
  if (!std::isfinite(value) || decimals < 0 || decimals > 17) cannotWrite(value);
  // Room for every finite double: 309 integer digits, the point, the
  // decimals and a sign.
  std::array<char, 340> buf{};
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) cannotWrite(value);
  std::string text(buf.data(), r.ptr);
  // A small negative value can round to zero: -0.0004 with 3 decimals gives "-0.000", which
  // becomes "0.000".
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return text;
}

std::string integerText(std::int64_t value) {
  std::array<char, 24> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  if (r.ec != std::errc()) throw std::range_error("cele cislo nelze zapsat");
  return {buf.data(), r.ptr};
}

std::string clockText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e7) cannotWrite(seconds);
  // Rounding comes before the split, so 59.6 gives 60 and then "1:00", not "0:60".
  auto s = static_cast<std::int64_t>(std::llround(seconds));
  std::string sec = integerText(s % 60);
  return integerText(s / 60) + (sec.size() < 2 ? ":0" : ":") + sec;
}

}  // namespace dozovu::report
