#include "record/record_text.h"

#include "console/glyphs.h"

namespace dozovu::record {

std::string utf8OfScreenText(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) out += utf8Of(glyphOf(static_cast<std::uint8_t>(ch)));
  return out;
}

namespace {

// One code point from the front of `text`; its length in `used`, 0 when the
// bytes there are not well-formed UTF-8.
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

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text) {
  std::u32string out;
  while (!text.empty()) {
    std::size_t used = 0;
    char32_t c = decodeOne(text, used);
    if (used == 0) return std::nullopt;
    out.push_back(c);
    text.remove_prefix(used);
  }
  return out;
}

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool turnsDirection(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string printable(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t used = 0;
    char32_t c = decodeOne(text, used);
    if (used == 0) {
      out.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    if (isControl(c)) {
      out.push_back('?');
    } else {
      out.append(text.substr(0, used));
    }
    text.remove_prefix(used);
  }
  return out;
}

std::size_t shownLength(std::string_view text) {
  std::size_t n = 0;
  for (char ch : printable(text)) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace dozovu::record
