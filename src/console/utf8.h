#pragma once
// UTF-8, well-formed only (Unicode table 3-7): no overlong forms, no
// surrogates, nothing past U+10FFFF. One reading for the key decoder (a byte
// at a time, as the terminal sends them), for whole texts (the record) and
// one writing (the glyphs shown).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dozovu {

// Reads UTF-8 one byte at a time. Stateful only while a character is under
// way; a character that breaks off is dropped whole.
class Utf8Decoder {
 public:
  enum class Result {
    kCharacter,  // the byte ended a character (or was ASCII): see codePoint()
    kPending,    // the byte began or went on with a character
    kInvalid,    // the byte begins no character (a stray continuation, the overlong
                 // leads 0xC0 and 0xC1, 0xF5 to 0xFF): dropped
    kBroken,     // the byte does not go on with the pending character: that one is
                 // dropped and the byte is NOT taken; the decoder is idle again
  };

  Result step(std::uint8_t byte);
  // The character the last kCharacter ended.
  char32_t codePoint() const { return codePoint_; }
  // A character is under way (some of its bytes taken, not all).
  bool pending() const { return left_ > 0; }
  // Drops a character under way.
  void reset() { left_ = 0; }

 private:
  char32_t codePoint_ = 0;
  int left_ = 0;             // continuation bytes still to come
  std::uint8_t low_ = 0x80;  // bounds of the next continuation byte
  std::uint8_t high_ = 0xBF;
};

// One character from the front of a text and how many bytes it took.
struct Utf8Character {
  char32_t codePoint;
  std::size_t length;  // 1 to 4
  bool operator==(const Utf8Character&) const = default;
};

// The first character of `text`; none when `text` is empty or does not begin
// with a well-formed character.
std::optional<Utf8Character> decodeUtf8First(std::string_view text);

// The code points of `text`; none unless all of it is well-formed.
std::optional<std::u32string> decodeUtf8(std::string_view text);

// The UTF-8 bytes of a code point; U+FFFD for a surrogate or a value past
// U+10FFFF, which UTF-8 cannot carry.
std::string utf8Of(char32_t codePoint);

}  // namespace dozovu
