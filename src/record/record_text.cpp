/*
 * Makes text fit to keep and to print: printable filters through replaced, and shownLength
 * measures that filtered result, so padding agrees with what is really printed.
 */
#include "record/record_text.h"

#include "console/glyphs.h"
#include "console/utf8.h"

namespace dozovu::record {

std::string utf8OfScreenText(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) out += utf8Of(glyphOf(static_cast<std::uint8_t>(ch)));
  return out;
}

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool turnsDirection(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string replaced(std::string_view text, bool (*unwanted)(char32_t)) {
  std::string out;
  while (!text.empty()) {
    std::optional<Utf8Character> c = decodeUtf8First(text);
    if (!c) {
      // A bad byte costs one '?' and one step, so decoding resumes at the very next byte.
      out.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    if (unwanted(c->codePoint)) {
      out.push_back('?');
    } else {
      out.append(text.substr(0, c->length));
    }
    text.remove_prefix(c->length);
  }
  return out;
}

std::string printable(std::string_view text) {
  return replaced(text, [](char32_t c) { return isControl(c) || turnsDirection(c); });
}

std::size_t shownLength(std::string_view text) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: a two-byte letter adds 1.
  for (char ch : printable(text)) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace dozovu::record
