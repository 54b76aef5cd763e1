#pragma once
// How many terminal columns a text takes once cleaned for the terminal
// (record::printable): a combining mark, a format character or a
// conjoining Hangul vowel none, a wide character (CJK, fullwidth forms,
// emoji, U+3164) two, any other one. From a table built in (generated from
// Unicode's data by tools/display_widths.py), so that a table lines up the
// same in every locale, whatever the C library's tables say.
#include <cstddef>
#include <string>
#include <string_view>

namespace dozovu::report {

// Columns of one code point: 0, 1 or 2.
int columnsOf(char32_t c);
// Columns of record::printable(text).
std::size_t displayWidth(std::string_view text);
// record::printable(text) padded with blanks to `width` columns, on the
// left when `right`.
std::string paddedText(std::string_view text, std::size_t width, bool right);

namespace widths {
struct Span {
  char32_t first;
  char32_t last;
};
extern const Span kZero[];
extern const std::size_t kZeroCount;
extern const Span kWide[];
extern const std::size_t kWideCount;
}  // namespace widths

}  // namespace dozovu::report
