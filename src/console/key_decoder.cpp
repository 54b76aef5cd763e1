#include "console/key_decoder.h"

#include "console/key_tables.h"
#include "console/latin_letters.h"

namespace dozovu {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBel = 7;
constexpr std::uint8_t kCan = 24;

// The 8-bit controls that begin something; each is ESC and (its code - 0x40).
constexpr char32_t kC1Ss3 = 0x8F;  // ESC O
constexpr char32_t kC1Dcs = 0x90;  // ESC P
constexpr char32_t kC1Sos = 0x98;  // ESC X
constexpr char32_t kC1Csi = 0x9B;  // ESC [
constexpr char32_t kC1Osc = 0x9D;  // ESC ]
constexpr char32_t kC1Pm = 0x9E;   // ESC ^
constexpr char32_t kC1Apc = 0x9F;  // ESC _

bool isC1(char32_t c) {
  return c >= 0x80 && c <= 0x9F;
}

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

KeyEvent altO() {
  return KeyEvent::of(Key::extended(*altScanCode('O')));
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
  switch (state_) {
    case State::kEscape:
      out.push_back(KeyEvent::of(Key::character(kEsc)));
      break;
    case State::kStringIntro:
      introducerAsKeys(out);
      break;
    case State::kEscO:
      out.push_back(altO());
      break;
    default:
      break;  // an unfinished sequence, string or character is dropped
  }
  reset();
}

std::vector<KeyEvent> KeyDecoder::expire() {
  std::vector<KeyEvent> out;
  expire(out);
  return out;
}

void KeyDecoder::step(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::kGround:
      return onGround(b, out);
    case State::kEscape:
      return onEscape(b, out);
    case State::kCsi:
      return onCsi(b, out);
    case State::kLinuxF:
      return onLinuxF(b, out);
    case State::kEscO:
      return onEscO(b, out);
    case State::kSs3:
      return onSs3(b, out);
    case State::kSkip:
      return onSkip(b, out);
    case State::kUtf8:
      return onUtf8(b, out);
    case State::kStringIntro:
      return onStringIntro(b, out);
    case State::kString:
      return onString(b, out);
    case State::kStringEsc:
      return onStringEsc(b, out);
    case State::kMouse:
      return onMouse(b);
  }
}

void KeyDecoder::reset() {
  state_ = State::kGround;
  sequence_.clear();
  utf8_.reset();
}

void KeyDecoder::onGround(std::uint8_t b, std::vector<KeyEvent>& out) {
  reset();
  if (b >= 0x80 && utf8Terminal_) {
    // A byte that begins no character is dropped.
    if (utf8_.step(b) == Utf8Decoder::Result::kPending) state_ = State::kUtf8;
    return;
  }
  character(b, out);
}

void KeyDecoder::character(char32_t c, std::vector<KeyEvent>& out) {
  switch (c) {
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
  if (isC1(c)) {
    c1Control(c);
    return;
  }
  if (c < 0x80 || !utf8Terminal_) {
    out.push_back(KeyEvent::of(Key::character(static_cast<std::uint8_t>(c))));
    return;
  }
  // Its byte where the screen has its glyph, a letter the screen lacks as
  // its base letter (keyOfTyped); ASCII arrives as single bytes.
  if (std::optional<Key> key = keyOfTyped(c)) out.push_back(KeyEvent::of(*key));
}

void KeyDecoder::c1Control(char32_t c) {
  // The 8-bit forms of what a terminal may send begin what their 7-bit
  // forms begin; unlike ESC and a letter they are never a key combination,
  // so a string begins at once and SS3 alone is no Alt+O.
  reset();
  switch (c) {
    case kC1Csi:
      state_ = State::kCsi;
      return;
    case kC1Ss3:
      state_ = State::kSs3;
      return;
    case kC1Dcs:
    case kC1Sos:
    case kC1Osc:
    case kC1Pm:
    case kC1Apc:
      startString();
      return;
    default:
      return;  // ST, SS2 and the others act on a screen, not as keys
  }
}

void KeyDecoder::onEscape(std::uint8_t b, std::vector<KeyEvent>& out) {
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
    state_ = State::kEscO;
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
  onGround(b, out);
}

void KeyDecoder::onCsi(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b == '[' && sequence_.empty()) {
    state_ = State::kLinuxF;
    return;
  }
  // rxvt ends its Shift forms with '$', which is an intermediate byte
  // elsewhere: after plain numbers it is the final.
  if (b == '$' && !sequence_.empty() &&
      sequence_.find_first_not_of("0123456789;") == std::string::npos) {
    finish(csiEvent(sequence_, b), out);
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
    finish(csiEvent(sequence_, b), out);
    return;
  }
  onGround(b, out);  // a control byte breaks the sequence off
}

void KeyDecoder::onLinuxF(std::uint8_t b, std::vector<KeyEvent>& out) {
  state_ = State::kGround;
  if (auto key = linuxFunctionKey(b)) {
    out.push_back(KeyEvent::of(*key));
  } else if (b < 0x20 || b > 0x7E) {
    onGround(b, out);
  }
}

void KeyDecoder::onEscO(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (isParameter(b)) {
    state_ = State::kSs3;
    collect(b);
    return;
  }
  if (isFinal(b)) {
    finish(ss3Event({}, b), out);
    return;
  }
  // ESC O and a byte that ends nothing: Alt+O, then that byte.
  out.push_back(altO());
  onGround(b, out);
}

void KeyDecoder::onSs3(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (isParameter(b)) {
    collect(b);
    return;
  }
  if (isFinal(b)) {
    finish(ss3Event(sequence_, b), out);
    return;
  }
  onGround(b, out);
}

void KeyDecoder::onSkip(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (isFinal(b)) {
    state_ = State::kGround;
  } else if (!isParameter(b) && !isIntermediate(b)) {
    onGround(b, out);
  }
}

void KeyDecoder::onUtf8(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (utf8_.step(b)) {
    case Utf8Decoder::Result::kPending:
      return;
    case Utf8Decoder::Result::kCharacter:
      state_ = State::kGround;
      character(utf8_.codePoint(), out);
      return;
    case Utf8Decoder::Result::kBroken:
    case Utf8Decoder::Result::kInvalid:
      onGround(b, out);  // the character broke off: it is dropped, the byte read afresh
      return;
  }
}

void KeyDecoder::onStringIntro(std::uint8_t b, std::vector<KeyEvent>& out) {
  // More came in time: a string the terminal sent, not a key combination.
  startString();
  onString(b, out);
}

void KeyDecoder::startString() {
  state_ = State::kString;
  stringLength_ = 0;
}

void KeyDecoder::onString(std::uint8_t b, std::vector<KeyEvent>& out) {
  // Skipped to its terminator (nothing is kept), or to the first pause in
  // the input, or to the cap: a string that never ends swallows no more.
  if (stringLength_ == kMaxString) {
    onGround(b, out);
    return;
  }
  ++stringLength_;
  stringText(b, out);
}

void KeyDecoder::stringText(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (utf8Terminal_ && (b >= 0x80 || utf8_.pending())) {
    // The text is UTF-8 too: 0x9C alone is a continuation byte ("Ŝ" is
    // C5 9C); the one-byte controls come as U+0080 to U+009F.
    switch (utf8_.step(b)) {
      case Utf8Decoder::Result::kCharacter:
        if (isC1(utf8_.codePoint())) c1Control(utf8_.codePoint());
        return;
      case Utf8Decoder::Result::kBroken:
        stringText(b, out);  // the decoder is idle again: the byte afresh
        return;
      case Utf8Decoder::Result::kPending:
      case Utf8Decoder::Result::kInvalid:
        return;
    }
  }
  // An 8-bit control ends the string: ST (0x9C) as its terminator, the
  // others breaking it off (an introducer beginning what it begins).
  if (!utf8Terminal_ && isC1(b)) {
    c1Control(b);
  } else if (b == kEsc) {
    state_ = State::kStringEsc;
  } else if (b == kBel || b == kCan) {
    reset();
  }
}

void KeyDecoder::onStringEsc(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b == '\\') {
    reset();
    return;
  }
  // ESC and anything else: the string broke off, a new sequence begins.
  state_ = State::kEscape;
  onEscape(b, out);
}

void KeyDecoder::onMouse(std::uint8_t /*byte*/) {
  if (--mouseLeft_ == 0) state_ = State::kGround;
}

void KeyDecoder::collect(std::uint8_t b) {
  if (sequence_.size() >= kMaxSequence) {
    sequence_.clear();
    state_ = State::kSkip;
    return;
  }
  sequence_.push_back(static_cast<char>(b));
}

void KeyDecoder::finish(std::optional<KeyEvent> event, std::vector<KeyEvent>& out) {
  reset();
  if (event) out.push_back(*event);
}

void KeyDecoder::introducerAsKeys(std::vector<KeyEvent>& out) {
  if (auto alt = altScanCode(introducer_)) {
    out.push_back(KeyEvent::of(Key::extended(*alt)));
    return;
  }
  out.push_back(KeyEvent::of(Key::character(kEsc)));
  out.push_back(KeyEvent::of(Key::character(introducer_)));
}

}  // namespace dozovu
