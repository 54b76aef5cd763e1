#include "console/key_tables.h"

namespace dozovu {
namespace {

bool isDigit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// The parameters of a sequence: "1;5" gives first 1. Only digits, ';' and
// ':' (sub-parameters) belong to the keys we know.
struct Params {
  bool valid = true;
  bool empty = true;          // no parameter bytes at all
  std::optional<long> first;  // absent when the first field is empty
};

Params parseParams(std::string_view s) {
  Params p;
  p.empty = s.empty();
  std::size_t end = s.find_first_of(";:");
  std::string_view head = s.substr(0, end);
  for (char c : s) {
    if (!isDigit(static_cast<std::uint8_t>(c)) && c != ';' && c != ':') p.valid = false;
  }
  if (!p.valid || head.empty()) return p;
  long v = 0;
  for (char c : head) {
    v = v * 10 + (c - '0');
    if (v > 100000) v = 100000;  // far past every key number; keeps it bounded
  }
  p.first = v;
  return p;
}

// No number, or 1 before the modifier: the key itself ("5A" is a count).
bool plainOrModified(const Params& p) {
  return p.valid && (!p.first || *p.first == 1);
}

// Keys of the letter finals shared by CSI and SS3 (arrows, Home, End, F1..F4).
// clang-format off
std::optional<Key> letterKey(std::uint8_t final) {
  switch (final) {
    case 'A': case 'a': return Key::extended(scan::kUp);
    case 'B': case 'b': return Key::extended(scan::kDown);
    case 'C': case 'c': return Key::extended(scan::kRight);
    case 'D': case 'd': return Key::extended(scan::kLeft);
    case 'H': return Key::extended(scan::kHome);
    case 'F': return Key::extended(scan::kEnd);
    case 'P': case 'Q': case 'R': case 'S':
      return Key::extended(static_cast<std::uint8_t>(scan::kF1 + (final - 'P')));
    default: return std::nullopt;
  }
}

// Keys of ESC [ n ~ (and rxvt's ^ $ @ for the modified forms).
std::optional<Key> tildeKey(long n) {
  switch (n) {
    case 1: case 7: return Key::extended(scan::kHome);
    case 2: return Key::extended(scan::kInsert);
    case 3: return Key::extended(scan::kDelete);
    case 4: case 8: return Key::extended(scan::kEnd);
    case 5: return Key::extended(scan::kPgUp);
    case 6: return Key::extended(scan::kPgDn);
    default: break;
  }
  if (n >= 11 && n <= 15) return Key::extended(static_cast<std::uint8_t>(scan::kF1 + (n - 11)));
  if (n >= 17 && n <= 21) return Key::extended(static_cast<std::uint8_t>(scan::kF1 + 5 + (n - 17)));
  return std::nullopt;
}
// clang-format on

// The numeric keypad in application mode: ESC O j .. ESC O y, ESC O X.
std::optional<Key> keypadKey(std::uint8_t final) {
  if (final >= 'p' && final <= 'y')
    return Key::character(static_cast<std::uint8_t>('0' + (final - 'p')));
  switch (final) {
    case 'j':
      return Key::character('*');
    case 'k':
      return Key::character('+');
    case 'l':
      return Key::character(',');
    case 'm':
      return Key::character('-');
    case 'n':
      return Key::character('.');
    case 'o':
      return Key::character('/');
    case 'X':
      return Key::character('=');
    case 'M':
      return Key::character(13);
    default:
      return std::nullopt;
  }
}

std::optional<KeyEvent> eventOf(std::optional<Key> key) {
  if (!key) return std::nullopt;
  return KeyEvent::of(*key);
}

}  // namespace

std::optional<KeyEvent> csiEvent(std::string_view params, std::uint8_t final) {
  Params p = parseParams(params);
  if (!p.valid) return std::nullopt;
  // The Linux console sends ESC [ P for the Pause key.
  if (final == 'P' && p.empty) return KeyEvent::of(KeyEvent::Type::kPause);
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      return p.first ? eventOf(tildeKey(*p.first)) : std::nullopt;
    case 'Z':
      return plainOrModified(p) ? eventOf(Key::extended(scan::kBackTab)) : std::nullopt;
    default:
      return plainOrModified(p) ? eventOf(letterKey(final)) : std::nullopt;
  }
}

std::optional<KeyEvent> ss3Event(std::string_view params, std::uint8_t final) {
  if (!parseParams(params).valid) return std::nullopt;
  if (auto key = letterKey(final)) return KeyEvent::of(*key);
  return eventOf(keypadKey(final));
}

std::optional<Key> linuxFunctionKey(std::uint8_t final) {
  if (final < 'A' || final > 'E') return std::nullopt;
  return Key::extended(static_cast<std::uint8_t>(scan::kF1 + (final - 'A')));
}

// PC scan codes of the Alt combinations, row by row of the keyboard.
std::optional<std::uint8_t> altScanCode(std::uint8_t b) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStart[] = {16, 30, 44};
  if (b >= '1' && b <= '9') return static_cast<std::uint8_t>(120 + (b - '1'));
  if (b == '0') return 129;
  if (b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    auto at = kRows[r].find(static_cast<char>(b));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowStart[r] + at);
  }
  return std::nullopt;
}

}  // namespace dozovu
