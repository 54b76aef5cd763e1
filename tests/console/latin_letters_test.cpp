#include "console/latin_letters.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/glyphs.h"
#include "console/text_functions.h"

namespace dozovu {
namespace {

// Every letter of Czech and Slovak with its mark, a few of other tongues,
// and what has no base letter.
TEST(LatinLettersTest, BaseLetters) {
  struct Case {
    char32_t letter;
    std::optional<char> base;
  };
  const Case cases[] = {
      // Czech, small and capital.
      {U'á', 'a'},
      {U'č', 'c'},
      {U'ď', 'd'},
      {U'é', 'e'},
      {U'ě', 'e'},
      {U'í', 'i'},
      {U'ň', 'n'},
      {U'ó', 'o'},
      {U'ř', 'r'},
      {U'š', 's'},
      {U'ť', 't'},
      {U'ú', 'u'},
      {U'ů', 'u'},
      {U'ý', 'y'},
      {U'ž', 'z'},
      {U'Á', 'A'},
      {U'Č', 'C'},
      {U'Ď', 'D'},
      {U'É', 'E'},
      {U'Ě', 'E'},
      {U'Í', 'I'},
      {U'Ň', 'N'},
      {U'Ó', 'O'},
      {U'Ř', 'R'},
      {U'Š', 'S'},
      {U'Ť', 'T'},
      {U'Ú', 'U'},
      {U'Ů', 'U'},
      {U'Ý', 'Y'},
      {U'Ž', 'Z'},
      // Slovak, German, Polish, Vietnamese (two marks).
      {U'ľ', 'l'},
      {U'ĺ', 'l'},
      {U'ŕ', 'r'},
      {U'ô', 'o'},
      {U'ä', 'a'},
      {U'ü', 'u'},
      {U'ń', 'n'},
      {U'ż', 'z'},
      {U'ę', 'e'},
      {U'ệ', 'e'},
      {U'Ǖ', 'U'},
      // No base letter: a stroke or a ligature is no mark.
      {U'ł', std::nullopt},
      {U'Ł', std::nullopt},
      {U'ø', std::nullopt},
      {U'đ', std::nullopt},
      {U'ß', std::nullopt},
      {U'æ', std::nullopt},
      {U'ı', std::nullopt},
      // Not letters with marks at all.
      {U'a', std::nullopt},
      {U'Z', std::nullopt},
      {U'\u030c', std::nullopt},  // the caron alone
      {U'€', std::nullopt},
      {U'\U0001F600', std::nullopt},
      {0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.letter));
    EXPECT_EQ(baseLetterOf(c.letter), c.base);
  }
}

TEST(LatinLettersTest, TheTableIsSortedAndMapsToAsciiLetters) {
  ASSERT_GT(latin::kBaseLetterCount, 400u);
  for (std::size_t i = 0; i < latin::kBaseLetterCount; ++i) {
    SCOPED_TRACE(latin::kBaseLetters[i].codePoint);
    if (i > 0) {
      EXPECT_LT(latin::kBaseLetters[i - 1].codePoint, latin::kBaseLetters[i].codePoint);
    }
    char b = latin::kBaseLetters[i].base;
    EXPECT_TRUE((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'));
  }
}

// What a character beyond ASCII typed at the keyboard gives: the screen's
// own byte where it has one (é), else its base letter carrying the letter
// typed (ě); nothing for a symbol whose byte is a control code, or for
// what has neither.
TEST(LatinLettersTest, KeysOfTypedCharacters) {
  struct Case {
    const char* name;
    char32_t typed;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"e acute is the screen's", U'é', Key::character(130)},
      {"capital A umlaut", U'Ä', Key::character(142)},
      {"sharp s", U'ß', Key::character(225)},
      {"double box line", U'═', Key::character(205)},
      {"e caron as e", U'ě', Key::typedAs('e', U'ě')},
      {"capital U ring as U", U'Ů', Key::typedAs('U', U'Ů')},
      {"r caron as r", U'ř', Key::typedAs('r', U'ř')},
      {"l stroke: nothing", U'ł', std::nullopt},
      {"o stroke: nothing", U'ø', std::nullopt},
      {"euro: nothing", U'€', std::nullopt},
      {"the note is no Enter", U'♪', std::nullopt},
      {"the left arrow is no Esc", U'←', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyOfTyped(c.typed), c.key);
  }
  // The keys whose byte shows what was typed carry nothing more.
  EXPECT_EQ(keyOfTyped(U'é')->typedCharacter(), 0u);
  EXPECT_EQ(keyOfTyped(U'ě')->typedCharacter(), U'ě');
  EXPECT_EQ(keyOfTyped(U'ě')->text(), "e");
}

// Typed answers are judged with their letters' marks taken off; the
// screen's own letters with marks are the bytes 128 to 165.
TEST(WithoutMarksTest, TheScreensLettersLoseTheirMarks) {
  struct Case {
    std::string text;
    std::string without;
  };
  const Case cases[] = {
      {"svetlo", "svetlo"},
      {"konstrukt\x82r", "konstrukter"},         // é
      {"STR\xA0NKA", "STRaNKA"},                 // á, then upper-cased by the rule
      {"\x80\x81\x8e\x90\x99\x9a", "CuAEOU"},    // Ç ü Ä É Ö Ü
      {"\xa4\xa5", "nN"},                        // ñ Ñ
      {"\x91\x92\xe1\x9b", "\x91\x92\xe1\x9b"},  // æ Æ ß ¢ stay
      {"99/9", "99/9"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withoutMarks(c.text), c.without);
  }
  // Every byte whose glyph has a base letter loses its mark; no other changes.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    std::string one(1, static_cast<char>(b));
    std::optional<char> base = baseLetterOf(glyphOf(static_cast<std::uint8_t>(b)));
    EXPECT_EQ(withoutMarks(one), base ? std::string(1, *base) : one);
  }
}

}  // namespace
}  // namespace dozovu
