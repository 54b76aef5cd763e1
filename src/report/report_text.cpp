#include "report/report_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "console/glyphs.h"

namespace dozovu::report {
namespace {

// One code point from the front of `text`; its length in `used`, 0 when the
// bytes there are not well-formed UTF-8 (overlong forms and surrogates
// included).
char32_t decodeOne(std::string_view text, std::size_t& used) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(0);
  used = 0;
  if (b0 < 0x80) {
    used = 1;
    return b0;
  }
  std::size_t n = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    c = b0 & 0x1F;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    c = b0 & 0x0F;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    c = b0 & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  used = n;
  return c;
}

template <typename Keep>
std::string cleaned(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t used = 0;
    char32_t c = decodeOne(text, used);
    if (used == 0) {
      out.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    if (keep(c)) {
      out.append(text.substr(0, used));
    } else {
      out.push_back('?');
    }
    text.remove_prefix(used);
  }
  return out;
}

[[noreturn]] void cannotWrite(double value) {
  throw std::range_error("cislo " + std::to_string(value) + " nelze zapsat");
}

}  // namespace

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string terminalText(std::string_view text) {
  return cleaned(text, [](char32_t c) { return !isControl(c) && !isBidiControl(c); });
}

std::size_t terminalWidth(std::string_view text) {
  // Every byte that cannot be decoded becomes one '?', every code point one
  // column: the same walk as terminalText's.
  std::size_t n = 0;
  while (!text.empty()) {
    std::size_t used = 0;
    decodeOne(text, used);
    text.remove_prefix(used == 0 ? 1 : used);
    ++n;
  }
  return n;
}

std::string cellText(std::string_view text) {
  return cleaned(text, [](char32_t c) { return !isControl(c); });
}

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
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
  if (!std::isfinite(value) || decimals < 0 || decimals > 17) cannotWrite(value);
  // Room for every finite double: 309 integer digits, the point, the
  // decimals and a sign.
  std::array<char, 340> buf{};
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) cannotWrite(value);
  std::string text(buf.data(), r.ptr);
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
  auto s = static_cast<std::int64_t>(std::llround(seconds));
  std::string sec = integerText(s % 60);
  return integerText(s / 60) + (sec.size() < 2 ? ":0" : ":") + sec;
}

std::string utf8OfCp437(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) out += utf8Of(glyphOf(static_cast<std::uint8_t>(ch)));
  return out;
}

}  // namespace dozovu::report
