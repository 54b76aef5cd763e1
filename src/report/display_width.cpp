/*
 * Measures text by cleaning it, decoding it one code point at a time and adding up widths looked
 * up in two tables of spans.
 */
#include "report/display_width.h"

#include <algorithm>

#include "console/utf8.h"
#include "record/record_text.h"

namespace dozovu::report {
namespace {

bool within(const widths::Span* spans, std::size_t count, char32_t c) {
  const widths::Span* end = spans + count;
  // Finds the first span that starts after c, so only the one before it can hold c; the spans must
  // be sorted and must not overlap. With spans 10-20 and 30-40, 25 stops at the second, and 25 <=
  // 20 fails.
  const widths::Span* at = std::upper_bound(
      spans, end, c, [](char32_t v, const widths::Span& s) { return v < s.first; });
  return at != spans && c <= (at - 1)->last;
}

}  // namespace

int columnsOf(char32_t c) {
  if (c < 0x300) return 1;
  if (within(widths::kZero, widths::kZeroCount, c)) return 0;
  if (within(widths::kWide, widths::kWideCount, c)) return 2;
  return 1;
}

std::size_t displayWidth(std::string_view text) {
  // Most cells are ASCII: no cleaning changes them, each byte a column.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return text.size();
  std::string shown = record::printable(text);
  std::string_view rest = shown;
  std::size_t width = 0;
  while (!rest.empty()) {
    std::optional<Utf8Character> c = decodeUtf8First(rest);
    if (!c) {  // printable() leaves none
      ++width;
      rest.remove_prefix(1);
      continue;
    }
    width += static_cast<std::size_t>(columnsOf(c->codePoint));
    rest.remove_prefix(c->length);
  }
  return width;
}

std::string paddedText(std::string_view text, std::size_t width, bool right) {
  std::string cell = record::printable(text);
  std::size_t w = displayWidth(text);
  // Compared before subtracting, as the sizes are unsigned; a text wider than the column is left
  // whole.
  std::string pad(w < width ? width - w : 0, ' ');
  return right ? pad + cell : cell + pad;
}

}  // namespace dozovu::report
