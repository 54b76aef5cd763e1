#pragma once
// Text as the record keeps it (UTF-8) and as the report prints it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/utf8.h"

namespace dozovu::record {

// CP437 bytes from the screen model or the keyboard as UTF-8, each byte
// through the screen's glyph table: what the screen shows, never raw bytes.
std::string utf8OfScreenText(std::string_view cp437);

// Whether a code point is a control character (C0, DEL, C1).
bool isControl(char32_t c);
// Whether a code point overrides or isolates the direction of text
// (U+202A to U+202E, U+2066 to U+2069).
bool turnsDirection(char32_t c);

// Whether a code point is a blank: the space and Unicode's other white
// space beyond the controls (the no-break space, U+2000 to U+200A, the
// ideographic space, the line and paragraph separators...).
bool isBlank(char32_t c);
// Whether a code point shows nothing where it stands: format characters
// (LRM, RLM, ALM, zero-width spaces and joiners, the soft hyphen, tags),
// fillers (U+115F, U+1160, U+3164, U+FFA0), variation selectors, the
// combining grapheme joiner, Khmer's inherent vowels, the blank braille
// pattern.
bool showsNothing(char32_t c);

// TEXT with each code point for which UNWANTED holds, and each byte that
// is not UTF-8, as '?'.
std::string replaced(std::string_view text, bool (*unwanted)(char32_t));

// Outside text made safe to print on a terminal: control characters (C0,
// DEL, C1), characters that turn the direction of text and bytes that are
// not UTF-8 become '?'. Every text from outside that reaches a terminal
// goes through here.
std::string printable(std::string_view text);

// The number of code points of printable(text), for aligning columns.
std::size_t shownLength(std::string_view text);

}  // namespace dozovu::record
