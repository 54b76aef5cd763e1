/*
 * Converts screen bytes to UTF-8 and sorts and masks code points, keeping no state between calls.
 * The classifiers test fixed ranges, and the masking loop takes one such test as a function
 * pointer. Lengths are counted on the masked text, so they match what is printed.
 */
#include "record/record_text.h"

#include <iterator>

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

namespace {

struct Span {
  char32_t first;
  char32_t last;
};

// Both ends of a span belong to it, so a single code point is written with first equal to last.
bool within(const Span* spans, std::size_t count, char32_t c) {
  for (std::size_t i = 0; i < count; ++i) {
    if (c >= spans[i].first && c <= spans[i].last) return true;
  }
  return false;
}

// Unicode's White_Space beyond the controls.
constexpr Span kBlanks[] = {{0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
                            {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

// The format characters (general category Cf) and the other code points
// that show nothing.
constexpr Span kInvisible[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},
    {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0x2800, 0x2800},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x13438},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xE0100, 0xE01EF},
};

}  // namespace

bool isBlank(char32_t c) {
  return within(kBlanks, std::size(kBlanks), c);
}

bool showsNothing(char32_t c) {
  return within(kInvisible, std::size(kInvisible), c);
}

std::string replaced(std::string_view text, bool (*unwanted)(char32_t)) {
  std::string out;
  while (!text.empty()) {
    std::optional<Utf8Character> c = decodeUtf8First(text);
    if (!c) {
      // Only one byte is dropped, so decoding resumes at the very next byte and each bad byte
      // gives its own '?'.
      out.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    if (unwanted(c->codePoint)) {
      // One '?' stands for the whole character: U+202E, three bytes long, shrinks to one.
      out.push_back('?');
    } else {
      out.append(text.substr(0, c->length));
    }
    text.remove_prefix(c->length);
  }
  return out;
}

std::string printable(std::string_view text) {
  // Tab and line feed are controls too, so the result holds neither.
  return replaced(text, [](char32_t c) { return isControl(c) || turnsDirection(c); });
}

std::size_t shownLength(std::string_view text) {
  std::size_t n = 0;
  // Continuation bytes (10xxxxxx) are not counted: U+00E9 is C3 A9, and only C3 adds 1.
  for (char ch : printable(text)) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace dozovu::record
