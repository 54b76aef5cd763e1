#pragma once
// What TextConsole::takeKey yields: empty (no key), one byte (the character
// code 1 to 255) or two bytes (NUL and the PC scan code of a key that has no
// character code).
#include <cstdint>
#include <string>

namespace dozovu {

using Key = std::string;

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
}  // namespace scan

inline Key extendedKey(std::uint8_t scanCode) {
  return Key{'\0', static_cast<char>(scanCode)};
}
inline Key charKey(std::uint8_t code) {
  return Key(1, static_cast<char>(code));
}
inline bool isExtended(const Key& k) {
  return k.size() == 2;
}

}  // namespace dozovu
