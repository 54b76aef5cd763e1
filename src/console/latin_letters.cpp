#include "console/latin_letters.h"

#include <algorithm>

#include "console/glyphs.h"

namespace dozovu {

std::optional<char> baseLetterOf(char32_t c) {
  const latin::BaseLetter* begin = latin::kBaseLetters;
  const latin::BaseLetter* end = begin + latin::kBaseLetterCount;
  const latin::BaseLetter* it = std::lower_bound(
      begin, end, c, [](const latin::BaseLetter& row, char32_t cp) { return row.codePoint < cp; });
  if (it == end || it->codePoint != c) return std::nullopt;
  return it->base;
}

std::optional<Key> keyOfTyped(char32_t c) {
  // A symbol whose byte is a control code (the note is 13, the left arrow
  // 27) must not act as Enter or Esc: only the bytes 128 to 255 come from
  // their glyphs; ASCII comes as itself.
  if (std::optional<std::uint8_t> byte = byteOfGlyph(c); byte && *byte >= 128) {
    return Key::character(*byte);
  }
  if (std::optional<char> base = baseLetterOf(c)) {
    return Key::typedAs(static_cast<std::uint8_t>(*base), c);
  }
  return std::nullopt;
}

}  // namespace dozovu
