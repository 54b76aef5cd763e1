/*
 * Tests UTF-8 decoding and encoding against tables of byte strings and the code points they should
 * give. Decoding is checked three ways: over a whole text, for the first character with its
 * length, and a byte at a time through Utf8Decoder. The stream helper drives that decoder and
 * records its results as letters, so one string compare covers the order and number of steps. The
 * last test feeds the encoder's output back to the decoder over the whole code point range.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dozovu::testkit {
namespace {

using Chars = std::optional<std::u32string>;

struct Row {
  const char* name;
  std::string bytes;
  Chars chars;  // none: not well-formed
};

// Built once, on the first call. The NUL row passes a length because a plain "\0" literal would
// convert to an empty string, and "\xc3" "a" is split because a hex escape would otherwise take
// the a as a further digit.
const std::vector<Row>& decodingTable() {
  static const std::vector<Row> rows = {
      // Each length at its bounds.
      {"empty", "", U""},
      {"NUL", std::string("\0", 1), std::u32string(1, U'\0')},
      {"ascii", "Az~", U"Az~"},
      {"last one-byte", "\x7f", U"\x7f"},
      {"first two-byte", "\xc2\x80", U"\x80"},
      {"e acute", "\xc3\xa9", U"\xe9"},
      {"last two-byte", "\xdf\xbf", U"\x7ff"},
      {"first three-byte", "\xe0\xa0\x80", U"\x800"},
      {"double horizontal", "\xe2\x95\x90", U"\x2550"},
      {"last before the surrogates", "\xed\x9f\xbf", U"\xd7ff"},
      {"first after the surrogates", "\xee\x80\x80", U"\xe000"},
      {"last three-byte", "\xef\xbf\xbf", U"\xffff"},
      {"first four-byte", "\xf0\x90\x80\x80", U"\x10000"},
      {"emoji", "\xf0\x9f\x98\x80", U"\x1f600"},
      {"last code point", "\xf4\x8f\xbf\xbf", U"\x10ffff"},
      {"mixed", "a\xc3\xa9\xe2\x95\x90\xf0\x9f\x98\x80z", U"a\xe9\x2550\x1f600z"},
      // Overlong forms.
      {"overlong NUL", "\xc0\x80", std::nullopt},
      {"overlong 7F", "\xc1\xbf", std::nullopt},
      {"overlong three-byte", "\xe0\x9f\xbf", std::nullopt},
      {"overlong four-byte", "\xf0\x8f\xbf\xbf", std::nullopt},
      // Surrogates and beyond U+10FFFF.
      {"first surrogate", "\xed\xa0\x80", std::nullopt},
      {"last surrogate", "\xed\xbf\xbf", std::nullopt},
      {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
      {"lead F5", "\xf5\x80\x80\x80", std::nullopt},
      {"lead FF", "\xff", std::nullopt},
      // Broken and cut-off characters, stray continuations.
      {"stray continuation", "\x80", std::nullopt},
      {"stray continuation after a character", "\xc3\xa9\xbf", std::nullopt},
      {"cut off at the end", "a\xe2\x95", std::nullopt},
      {"broken by ascii",
       "\xc3"
       "a",
       std::nullopt},
      {"broken by a lead", "\xe2\xc3\xa9", std::nullopt},
  };
  return rows;
}

TEST(Utf8Test, WholeTexts) {
  for (const Row& row : decodingTable()) {
    SCOPED_TRACE(row.name);
    // Two optionals are equal when both are empty or both hold equal values. So "a\xe2\x95" must
    // give none, not the a decoded before the cut, while the empty text must give an empty string
    // and not none.
    EXPECT_EQ(decodeUtf8(row.bytes), row.chars);
  }
}

TEST(Utf8Test, FirstCharacterAndItsLength) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Utf8Character> first;
  };
  // Bytes after the first character must not matter: the stray 0x80 behind the emoji still leaves
  // length 4. A bad first byte is not skipped to reach the good a behind it.
  const Case cases[] = {
      {"empty", "", std::nullopt},
      {"ascii", "ab", Utf8Character{U'a', 1}},
      {"two bytes then more", "\xc3\xa9x", Utf8Character{0xe9, 2}},
      {"three bytes", "\xe2\x95\x90", Utf8Character{0x2550, 3}},
      {"four bytes", "\xf0\x9f\x98\x80\x80", Utf8Character{0x1f600, 4}},
      {"bad first, good after",
       "\x80"
       "a",
       std::nullopt},
      {"cut off", "\xf0\x9f\x98", std::nullopt},
      {"surrogate", "\xed\xa0\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeUtf8First(c.bytes), c.first);
  }
}

// What a stream of bytes gives through the decoder a byte at a time: each
// result as a letter (c character, p pending, i invalid, b broken, after
// which the byte is stepped again as the key decoder does) and the
// characters.
struct Streamed {
  std::string results;
  std::u32string chars;
};

Streamed stream(std::string_view bytes) {
  Utf8Decoder d;
  Streamed s;
  for (char ch : bytes) {
    // char may be signed; the cast brings the byte to 0..255, so 0xc3 is 195 and not a negative
    // number.
    auto b = static_cast<std::uint8_t>(ch);
    // Runs once per byte unless the result is kBroken, then steps the same byte again. After 0xe0,
    // the byte 0x9f gives b and, read afresh, i.
    for (bool again = true; again;) {
      again = false;
      switch (d.step(b)) {
        case Utf8Decoder::Result::kCharacter:
          s.results += 'c';
          // The code point is taken right after kCharacter, before another step can change the
          // decoder.
          s.chars.push_back(d.codePoint());
          break;
        case Utf8Decoder::Result::kPending:
          s.results += 'p';
          // EXPECT and not ASSERT, since the fatal form returns without a value and would not
          // compile in a function returning Streamed.
          EXPECT_TRUE(d.pending());
          break;
        case Utf8Decoder::Result::kInvalid:
          s.results += 'i';
          EXPECT_FALSE(d.pending());
          break;
        case Utf8Decoder::Result::kBroken:
          s.results += 'b';
          EXPECT_FALSE(d.pending());
          again = true;
          break;
      }
    }
  }
  return s;
}

TEST(Utf8Test, StreamingStepByStep) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string results;
    std::u32string chars;
  };
  // After E0, ED, F0 and F4 the second byte has a narrower range than 80..BF. ED A0 would start a
  // surrogate, so it is refused at the second byte: p for the lead, b for A0, then i for A0 as a
  // stray.
  const Case cases[] = {
      {"ascii", "a\x1b", "cc", U"a\x1b"},
      {"two bytes", "\xc3\xa9", "pc", U"\xe9"},
      {"four bytes", "\xf0\x9f\x98\x80", "pppc", U"\x1f600"},
      {"C1 control", "\xc2\x9b", "pc", U"\x9b"},
      {"stray continuation", "\x9b", "i", U""},
      {"overlong lead", "\xc0\x80", "ii", U""},
      {"lead past F4", "\xf5", "i", U""},
      {"E0 rules out overlong", "\xe0\x9f", "pbi", U""},
      {"ED rules out surrogates", "\xed\xa0", "pbi", U""},
      {"F0 rules out overlong", "\xf0\x8f", "pbi", U""},
      {"F4 rules out past U+10FFFF", "\xf4\x90", "pbi", U""},
      {"broken by Esc, which is read afresh", "\xe2\x95\x1b", "ppbc", U"\x1b"},
      {"broken by a new lead", "\xe2\xc3\xa9", "pbpc", U"\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Streamed s = stream(c.bytes);
    EXPECT_EQ(s.results, c.results);
    EXPECT_EQ(s.chars, c.chars);
  }
}

TEST(Utf8Test, ResetDropsACharacterUnderWay) {
  Utf8Decoder d;
  // 0xe2 opens a three-byte character, so without the reset 0x95 would continue it and give
  // kPending again.
  EXPECT_EQ(d.step(0xe2), Utf8Decoder::Result::kPending);
  d.reset();
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.step(0x95), Utf8Decoder::Result::kInvalid);
}

TEST(Utf8Test, EncodeEachLength) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE1, "\xC3\xA1"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2550, "\xE2\x95\x90"},
      {0xFF21, "\xEF\xBC\xA1"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      // What UTF-8 cannot carry becomes the replacement character.
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // The cast makes the trace show a number; C++20 deletes the narrow stream output of char32_t.
    SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
    EXPECT_EQ(utf8Of(c.codePoint), c.bytes);
  }
}

TEST(Utf8Test, EveryCodePointComesBackWhole) {
  // Encoding and decoding meet on every scalar value; a surrogate encodes
  // as U+FFFD.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    const std::string bytes = utf8Of(c);
    auto first = decodeUtf8First(bytes);
    ASSERT_TRUE(first.has_value()) << static_cast<unsigned>(c);
    // The decoded length must use up the encoded bytes, which proves that nothing follows the one
    // character. A surrogate gives the three bytes EF BF BD.
    ASSERT_EQ(first->length, bytes.size()) << static_cast<unsigned>(c);
    ASSERT_EQ(first->codePoint, surrogate ? char32_t{0xFFFD} : c) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace dozovu::testkit
