#pragma once
// Latin letters with marks (é, ě, Ů, ñ, ...) and the letters a to z and A
// to Z they are made of, from Unicode's canonical decompositions: a letter
// that decomposes into one of those and combining marks only. A letter
// with no such decomposition (ł, ø, đ, ß, æ) has no base letter. How typed
// letters reach the screen (the keys) and how they are judged (the text
// functions) both rest on it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/key.h"

namespace dozovu {

// The base letter of `c` (ě -> 'e', Ů -> 'U', é -> 'e'); none for any other
// code point, ASCII included.
std::optional<char> baseLetterOf(char32_t c);

// The key a character beyond ASCII typed at the keyboard gives: its byte
// where the screen's character set has it among the bytes 128 to 255 (é),
// else its base letter carrying the character typed (ě: Key::typedAs('e',
// U'ě')); none when neither (a symbol whose byte is a control code, ł, an
// emoji).
std::optional<Key> keyOfTyped(char32_t c);

namespace latin {
struct BaseLetter {
  std::uint16_t codePoint;
  char base;
};
// The table (latin_base_letters.cpp, generated), sorted by code point.
extern const BaseLetter kBaseLetters[];
extern const std::size_t kBaseLetterCount;
}  // namespace latin

}  // namespace dozovu
