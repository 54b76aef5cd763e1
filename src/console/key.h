#pragma once
// One key as it travels from a decoder (the terminal's, the page's, a test
// script's) through the input gate to TextConsole::takeKey: none, a
// character code 1 to 255, or a key without a character code, known by its
// PC scan code. Its text is what takeKey yields: empty, the one byte, or NUL
// and the scan code. A letter typed that the screen's character set lacks
// (ě) comes as its base letter's code (e) and carries the character typed
// beside it, for the record. The named keys, the scan codes and the codes
// the choice list acts on all live here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dozovu {

namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kBackTab = 15;  // Shift+Tab
}  // namespace scan

class Key {
 public:
  // No key.
  constexpr Key() = default;
  // The key of character code `code` (1 to 255; 0 gives no key).
  static constexpr Key character(std::uint8_t code) { return Key(code); }
  // The key of the character `typed` (a code point), shown as the
  // character code `code`, which is not its glyph: a letter whose mark the
  // screen's character set lacks, shown without it (ě as e).
  static constexpr Key typedAs(std::uint8_t code, char32_t typed) {
    Key k(code);
    k.typed_ = code == 0 ? 0 : typed;
    return k;
  }
  static constexpr Key extended(std::uint8_t scanCode) {
    return Key(static_cast<std::uint16_t>(kExtendedBase + scanCode));
  }
  // The key whose text (as text() gives it) is `text`; none for a text no
  // key has.
  static constexpr std::optional<Key> ofText(std::string_view text) {
    if (text.size() == 1 && text[0] != '\0') return character(static_cast<std::uint8_t>(text[0]));
    if (text.size() == 2 && text[0] == '\0') return extended(static_cast<std::uint8_t>(text[1]));
    if (text.empty()) return Key();
    return std::nullopt;
  }
  // The key numbered as code() numbers it; none for a number outside.
  static constexpr std::optional<Key> fromCode(int code) {
    if (code < 1 || code >= kExtendedBase + 256) return std::nullopt;
    return Key(static_cast<std::uint16_t>(code));
  }

  static const Key kEnter;
  static const Key kBackspace;
  static const Key kSpace;
  static const Key kEsc;
  static const Key kUp;
  static const Key kDown;
  static const Key kLeft;
  static const Key kRight;
  static const Key kHome;
  static const Key kEnd;
  static const Key kF1;

  // 0 for none, 1 to 255 a character code, 256 + the scan code otherwise
  // (the numbering the page uses too).
  constexpr int code() const { return code_; }
  constexpr bool empty() const { return code_ == 0; }
  constexpr bool isExtended() const { return code_ >= kExtendedBase; }
  // The character code; 0 for an extended key or none.
  constexpr std::uint8_t characterCode() const {
    return isExtended() ? 0 : static_cast<std::uint8_t>(code_);
  }
  // The scan code of an extended key; 0 otherwise.
  constexpr std::uint8_t scanCode() const {
    return isExtended() ? static_cast<std::uint8_t>(code_ - kExtendedBase) : 0;
  }
  // The character typed, where the character code shows it otherwise (the
  // ě of a key typedAs('e', U'ě')); 0 for every other key, whose character
  // is its code's glyph.
  constexpr char32_t typedCharacter() const { return typed_; }

  // The key's text: 0, 1 or 2 bytes.
  constexpr std::size_t size() const { return empty() ? 0 : isExtended() ? 2 : 1; }
  constexpr char operator[](std::size_t i) const {
    if (isExtended()) return i == 0 ? '\0' : static_cast<char>(scanCode());
    return static_cast<char>(characterCode());
  }
  std::string text() const {
    std::string t;
    for (std::size_t i = 0; i < size(); ++i) t.push_back((*this)[i]);
    return t;
  }

  constexpr bool operator==(const Key&) const = default;
  // Against the key's text, as takeKey's callers compare it.
  bool operator==(std::string_view text) const { return this->text() == text; }

 private:
  static constexpr int kExtendedBase = 256;
  constexpr explicit Key(std::uint16_t code) : code_(code) {}
  std::uint16_t code_ = 0;
  char32_t typed_ = 0;
};

inline constexpr Key Key::kEnter = Key::character(13);
inline constexpr Key Key::kBackspace = Key::character(8);
inline constexpr Key Key::kSpace = Key::character(' ');
inline constexpr Key Key::kEsc = Key::character(27);
inline constexpr Key Key::kUp = Key::extended(scan::kUp);
inline constexpr Key Key::kDown = Key::extended(scan::kDown);
inline constexpr Key Key::kLeft = Key::extended(scan::kLeft);
inline constexpr Key Key::kRight = Key::extended(scan::kRight);
inline constexpr Key Key::kHome = Key::extended(scan::kHome);
inline constexpr Key Key::kEnd = Key::extended(scan::kEnd);
inline constexpr Key Key::kF1 = Key::extended(scan::kF1);

// The code the choice list acts on: a character's code, or ten times an
// extended key's scan code; -1 for no key.
constexpr int listCode(Key key) {
  if (key.empty()) return -1;
  return key.isExtended() ? 10 * key.scanCode() : key.characterCode();
}

}  // namespace dozovu
