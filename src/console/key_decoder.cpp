#include "console/key_decoder.h"

#include <utility>

#include "console/glyphs.h"

namespace dozovu {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBel = 7;
constexpr std::uint8_t kCan = 24;
constexpr std::uint8_t kSt8 = 0x9C;  // ST as one byte, where bytes are not UTF-8

// ESC and one of these begins a string: OSC ], DCS P, APC _, PM ^, SOS X.
bool isStringIntroducer(std::uint8_t b) {
  return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

bool isFinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool isParameter(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool isIntermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool isDigit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// PC scan codes of the Alt combinations, for ESC + letter or digit.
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

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Nanos at, std::vector<KeyEvent>& out) {
  if (bytes.empty()) return;
  // What was held did not go on in time: it ends before these bytes.
  if (auto due = deadline(); due && at > *due) expire(out);
  lastArrival_ = at;
  for (char c : bytes) step(static_cast<std::uint8_t>(c), out);
}

std::vector<KeyEvent> KeyDecoder::feed(std::string_view bytes, Nanos at) {
  std::vector<KeyEvent> out;
  feed(bytes, at, out);
  return out;
}

std::optional<Nanos> KeyDecoder::deadline() const {
  if (!holding()) return std::nullopt;
  return lastArrival_ + kEscapeDelay;
}

void KeyDecoder::expire(std::vector<KeyEvent>& out) {
  if (state_ == State::kEscape) out.push_back(KeyEvent::of(Key::character(kEsc)));
  if (state_ == State::kStringIntro) introducerAsKeys(out);
  if (state_ == State::kSs3 && sequence_.empty())
    out.push_back(KeyEvent::of(Key::extended(*altScanCode('O'))));
  state_ = State::kGround;
  sequence_.clear();
}

std::vector<KeyEvent> KeyDecoder::expire() {
  std::vector<KeyEvent> out;
  expire(out);
  return out;
}

void KeyDecoder::ground(std::uint8_t b, std::vector<KeyEvent>& out) {
  state_ = State::kGround;
  sequence_.clear();
  switch (b) {
    case 0:
      return;
    case 3:
      out.push_back(KeyEvent::of(KeyEvent::Type::kBreak));
      return;
    case 19:
      out.push_back(KeyEvent::of(KeyEvent::Type::kPause));
      return;
    case 26:
      out.push_back(KeyEvent::of(KeyEvent::Type::kSuspend));
      return;
    case kEsc:
      state_ = State::kEscape;
      return;
    case 8:
    case 127:
      out.push_back(KeyEvent::of(Key::character(8)));
      return;
    default:
      break;
  }
  if (b >= 128 && utf8_) {
    startUtf8(b);
    return;
  }
  out.push_back(KeyEvent::of(Key::character(b)));
}

void KeyDecoder::collect(std::uint8_t b) {
  if (sequence_.size() >= kMaxSequence) {
    sequence_.clear();
    state_ = State::kSkip;
    return;
  }
  sequence_.push_back(static_cast<char>(b));
}

void KeyDecoder::step(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::kGround:
      ground(b, out);
      return;

    case State::kEscape:
      if (b == kEsc) {
        // ESC ESC: the first one was a lone Esc; the second may start a sequence.
        out.push_back(KeyEvent::of(Key::character(kEsc)));
        return;
      }
      if (b == '[') {
        state_ = State::kCsi;
        return;
      }
      if (b == 'O') {
        state_ = State::kSs3;
        return;
      }
      if (isStringIntroducer(b)) {
        introducer_ = b;
        state_ = State::kStringIntro;
        return;
      }
      if (auto alt = altScanCode(b)) {
        out.push_back(KeyEvent::of(Key::extended(*alt)));
        state_ = State::kGround;
        return;
      }
      // Esc followed by a key that forms nothing with it: both are keys.
      out.push_back(KeyEvent::of(Key::character(kEsc)));
      ground(b, out);
      return;

    case State::kCsi:
      if (b == '[' && sequence_.empty()) {
        state_ = State::kLinuxF;
        return;
      }
      // rxvt ends its Shift forms with '$', which is an intermediate byte
      // elsewhere: after plain numbers it is the final.
      if (b == '$' && !sequence_.empty() &&
          sequence_.find_first_not_of("0123456789;") == std::string::npos) {
        finishCsi(b, out);
        return;
      }
      if (isParameter(b) || isIntermediate(b)) {
        collect(b);
        return;
      }
      if (b == 'M' && sequence_.empty()) {
        // An X10 mouse report: three raw bytes follow, whatever their value.
        state_ = State::kMouse;
        mouseLeft_ = 3;
        return;
      }
      if (isFinal(b)) {
        finishCsi(b, out);
        return;
      }
      ground(b, out);  // a control byte breaks the sequence off
      return;

    case State::kLinuxF:
      state_ = State::kGround;
      if (b >= 'A' && b <= 'E') {
        out.push_back(
            KeyEvent::of(Key::extended(static_cast<std::uint8_t>(scan::kF1 + (b - 'A')))));
      } else if (b < 0x20 || b > 0x7E) {
        ground(b, out);
      }
      return;

    case State::kSs3:
      if (isParameter(b)) {
        collect(b);
        return;
      }
      if (isFinal(b)) {
        finishSs3(b, out);
        return;
      }
      if (sequence_.empty()) out.push_back(KeyEvent::of(Key::extended(*altScanCode('O'))));
      ground(b, out);
      return;

    case State::kSkip:
      if (isFinal(b)) {
        state_ = State::kGround;
      } else if (!isParameter(b) && !isIntermediate(b)) {
        ground(b, out);
      }
      return;

    case State::kUtf8:
      continueUtf8(b, out);
      return;

    case State::kStringIntro:
      // More came in time: a string the terminal sent, not a key combination.
      state_ = State::kString;
      inString(b, out);
      return;

    case State::kString:
    case State::kStringEsc:
      inString(b, out);
      return;

    case State::kMouse:
      if (--mouseLeft_ == 0) state_ = State::kGround;
      return;
  }
}

void KeyDecoder::inString(std::uint8_t b, std::vector<KeyEvent>& out) {
  // Skipped to the terminator however long it is (nothing is kept); a
  // string that never ends stops at the first pause in the input.
  if (state_ == State::kStringEsc) {
    if (b == '\\') {
      state_ = State::kGround;
      return;
    }
    // ESC and anything else: the string broke off, a new sequence begins.
    state_ = State::kEscape;
    step(b, out);
    return;
  }
  if (b == kEsc) {
    state_ = State::kStringEsc;
  } else if (b == kBel || b == kCan || (b == kSt8 && !utf8_)) {
    state_ = State::kGround;
  }
}

void KeyDecoder::introducerAsKeys(std::vector<KeyEvent>& out) {
  if (auto alt = altScanCode(introducer_)) {
    out.push_back(KeyEvent::of(Key::extended(*alt)));
    return;
  }
  out.push_back(KeyEvent::of(Key::character(kEsc)));
  out.push_back(KeyEvent::of(Key::character(introducer_)));
}

void KeyDecoder::finishCsi(std::uint8_t final, std::vector<KeyEvent>& out) {
  Params p = parseParams(sequence_);
  bool pause = final == 'P' && p.empty;
  state_ = State::kGround;
  sequence_.clear();
  if (!p.valid) return;
  if (pause) {
    // The Linux console sends ESC [ P for the Pause key.
    out.push_back(KeyEvent::of(KeyEvent::Type::kPause));
    return;
  }
  std::optional<Key> key;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      if (p.first) key = tildeKey(*p.first);
      break;
    case 'Z':
      if (plainOrModified(p)) key = Key::extended(scan::kBackTab);
      break;
    default:
      if (plainOrModified(p)) key = letterKey(final);
      break;
  }
  if (key) out.push_back(KeyEvent::of(*key));
}

void KeyDecoder::finishSs3(std::uint8_t final, std::vector<KeyEvent>& out) {
  Params p = parseParams(sequence_);
  state_ = State::kGround;
  sequence_.clear();
  if (!p.valid) return;
  std::optional<Key> key = letterKey(final);
  if (!key) key = keypadKey(final);
  if (key) out.push_back(KeyEvent::of(*key));
}

void KeyDecoder::startUtf8(std::uint8_t b) {
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    utf8Left_ = 1;
    codePoint_ = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8Left_ = 2;
    codePoint_ = b & 0x0F;
    if (b == 0xE0) utf8Low_ = 0xA0;   // no overlong forms
    if (b == 0xED) utf8High_ = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8Left_ = 3;
    codePoint_ = b & 0x07;
    if (b == 0xF0) utf8Low_ = 0x90;
    if (b == 0xF4) utf8High_ = 0x8F;  // nothing past U+10FFFF
  } else {
    return;  // a stray continuation or a byte UTF-8 never uses
  }
  state_ = State::kUtf8;
}

void KeyDecoder::continueUtf8(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b < utf8Low_ || b > utf8High_) {
    ground(b, out);  // the character broke off; drop it
    return;
  }
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Left_ > 0) return;
  state_ = State::kGround;
  // A symbol whose CP437 byte is a control code (the note is 13, the left
  // arrow 27) must not act as Enter or Esc, so only bytes 128 to 255 come
  // from UTF-8; ASCII arrives as single bytes.
  std::optional<std::uint8_t> byte = byteOfGlyph(codePoint_);
  if (byte && *byte >= 128) out.push_back(KeyEvent::of(Key::character(*byte)));
}

}  // namespace dozovu
