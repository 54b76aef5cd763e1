// KeyDecoder on hostile byte streams. Input: byte 0 sets the mode (bit 0:
// UTF-8 terminal; bit 1: the rest is a list of tokens, else raw bytes), byte 1
// seeds the cuts and arrival gaps, the rest is the stream.
//
// Every stream: fed whole, byte by byte and in random pieces it gives the
// same events; only well-formed keys come out; an unfinished sequence is
// never longer than the cap and no more events come out than bytes went in;
// after expire() the decoder reads a fresh key correctly. Streams without Esc
// and without an 8-bit control that begins a sequence must give what a plain
// byte (and UTF-8) reading gives, in which the other 8-bit controls (0x80 to
// 0x9F, or U+0080 to U+009F) are no keys. Token streams are known sequences
// and plain keys laid end to end, and must give exactly their keys in order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/glyphs.h"
#include "console/key_decoder.h"
#include "console/latin_letters.h"

namespace dozovu {
namespace {

using Events = std::vector<KeyEvent>;

[[noreturn]] void fail(const char* what, std::string_view stream) {
  std::fprintf(stderr, "fuzz_key_decoder: %s; stream (%zu bytes):", what, stream.size());
  for (char c : stream) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

KeyEvent plain(int code) {
  return KeyEvent::of(Key::character(static_cast<std::uint8_t>(code)));
}
KeyEvent ext(int scanCode) {
  return KeyEvent::of(Key::extended(static_cast<std::uint8_t>(scanCode)));
}
const KeyEvent kBreak = KeyEvent::of(KeyEvent::Type::kBreak);
const KeyEvent kPause = KeyEvent::of(KeyEvent::Type::kPause);
const KeyEvent kSuspend = KeyEvent::of(KeyEvent::Type::kSuspend);

bool wellFormed(const KeyEvent& e) {
  if (e.type != KeyEvent::Type::kKey) return e.key.empty();
  if (e.key.size() == 1) return e.key[0] != '\0';
  return e.key.size() == 2 && e.key[0] == '\0' && e.key[1] != '\0';
}

std::uint32_t nextRandom(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Feeds `stream` in pieces; `pieces(i)` says how long piece i is. Bytes all
// arrive within the Esc delay; the delay passes once at the end.
template <typename Pieces>
Events decodeInPieces(bool utf8, std::string_view stream, Pieces pieces) {
  KeyDecoder d(utf8);
  Events out;
  std::size_t from = 0;
  for (int i = 0; from < stream.size(); ++i) {
    const std::size_t n = pieces(i);
    const std::size_t before = out.size();
    d.feed(stream.substr(from, n), static_cast<Nanos>(i), out);
    from += n;
    if (d.heldBytes() > KeyDecoder::kMaxSequence) fail("held sequence over the cap", stream);
    if (d.holding() != d.deadline().has_value()) fail("holding() and deadline() disagree", stream);
    if (d.holding() && *d.deadline() != static_cast<Nanos>(i) + KeyDecoder::kEscapeDelay) {
      fail("deadline not the last arrival plus the Esc delay", stream);
    }
    for (std::size_t k = before; k < out.size(); ++k) {
      if (!wellFormed(out[k])) fail("malformed event", stream);
    }
  }
  const std::size_t before = out.size();
  d.expire(out);
  // At most Esc and the key after it (a string introducer that began nothing).
  if (out.size() > before + 2) fail("expire gave more than two events", stream);
  for (std::size_t k = before; k < out.size(); ++k) {
    if (!wellFormed(out[k])) fail("malformed event from expire", stream);
  }
  if (d.holding()) fail("still holding after expire", stream);
  if (!d.expire().empty()) fail("a second expire gave events", stream);
  return out;
}

// The known sequences and what each gives, for the token streams and for
// reading a fresh key after junk.
struct Sequence {
  std::string_view bytes;
  std::vector<KeyEvent> events;
  // The bytes hold 8-bit controls (0x80 to 0x9F), sent as UTF-8 on a UTF-8
  // terminal.
  bool c1 = false;
};

// The bytes as the terminal sends them.
std::string bytesOf(const Sequence& s, bool utf8) {
  if (!s.c1 || !utf8) return std::string(s.bytes);
  std::string out;
  for (char c : s.bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    out += (b >= 0x80 && b <= 0x9F) ? utf8Of(b) : std::string(1, c);
  }
  return out;
}

const std::vector<Sequence>& sequences() {
  static const std::vector<Sequence> kTable = {
      // cursor keys, both cursor-key modes, with and without modifiers
      {"\033[A", {ext(72)}},
      {"\033[B", {ext(80)}},
      {"\033[C", {ext(77)}},
      {"\033[D", {ext(75)}},
      {"\033OA", {ext(72)}},
      {"\033OB", {ext(80)}},
      {"\033OC", {ext(77)}},
      {"\033OD", {ext(75)}},
      {"\033[1;5A", {ext(72)}},
      {"\033[1;2B", {ext(80)}},
      {"\033[1;3C", {ext(77)}},
      // Home, End, editing keys, pages
      {"\033[H", {ext(71)}},
      {"\033OH", {ext(71)}},
      {"\033[1~", {ext(71)}},
      {"\033[7~", {ext(71)}},
      {"\033[F", {ext(79)}},
      {"\033OF", {ext(79)}},
      {"\033[4~", {ext(79)}},
      {"\033[8~", {ext(79)}},
      {"\033[2~", {ext(82)}},
      {"\033[3~", {ext(83)}},
      {"\033[5~", {ext(73)}},
      {"\033[6~", {ext(81)}},
      {"\033[5;5~", {ext(73)}},
      // function keys: xterm, VT220, Linux console
      {"\033OP", {ext(59)}},
      {"\033OQ", {ext(60)}},
      {"\033OR", {ext(61)}},
      {"\033OS", {ext(62)}},
      {"\033[11~", {ext(59)}},
      {"\033[15~", {ext(63)}},
      {"\033[17~", {ext(64)}},
      {"\033[21~", {ext(68)}},
      {"\033[[A", {ext(59)}},
      {"\033[[E", {ext(63)}},
      // keypad Enter, Alt combinations, Esc Esc
      {"\033OM", {plain(13)}},
      {"\033q", {ext(16)}},
      {"\033a", {ext(30)}},
      {"\033z", {ext(44)}},
      {"\033m", {ext(50)}},
      {"\0331", {ext(120)}},
      {"\0330", {ext(129)}},
      {"\033\033[A", {plain(27), ext(72)}},
      // unknown or over-long sequences are dropped whole
      {"\033[99~", {}},
      {"\033[?1;2c", {}},
      {"\033[200~", {}},
      {"\033[1;5X", {}},
      {"\033[1234567890123456789012345678901234567890~", {}},
      // strings and mouse reports the terminal sends unasked are dropped whole
      {"\033]11;rgb:0000/0000/0000\a", {}},
      {"\033]10;?\033\\", {}},
      {"\033P1+r544e\033\\", {}},
      {"\033_Gi=1\033\\", {}},
      {"\033^pm\033\\", {}},
      {"\033Xsos\033\\", {}},
      {"\033[M !!", {}},
      {"\033[M\377\200\033", {}},
      {"\033[<0;12;5M", {}},
      {"\033[<3;1;1m", {}},
      // the 8-bit forms: CSI, SS3 and the strings, ended by ST, BEL or ESC \,
      // and the other 8-bit controls, which are nothing
      {"\233A", {ext(72)}, true},
      {"\2335~", {ext(73)}, true},
      {"\2331;5D", {ext(75)}, true},
      {"\23331~", {}, true},
      {"\233?1;2c", {}, true},
      {"\217P", {ext(59)}, true},
      {"\217F", {ext(79)}, true},
      {"\217M", {plain(13)}, true},
      {"\2201$r0m\234", {}, true},
      {"\23511;rgb:0000/0000/0000\a", {}, true},
      {"\2350;t\033\\", {}, true},
      {"\230sos\234", {}, true},
      {"\236pm\234", {}, true},
      {"\237G\234", {}, true},
      {"\033]0;t\234", {}, true},
      {"\205", {}, true},
      {"\234", {}, true},
      // plain keys and the control bytes that are events
      {"\r", {plain(13)}},
      {"\n", {plain(10)}},
      {"\x7f", {plain(8)}},
      {"\b", {plain(8)}},
      {"\t", {plain(9)}},
      {"\x03", {kBreak}},
      {"\x13", {kPause}},
      {"\x1a", {kSuspend}},
      {std::string_view("\0", 1), {}},
  };
  return kTable;
}

void appendUtf8(std::string& s, char32_t c) {
  s += utf8Of(c);
}

// The 8-bit controls that begin a sequence: SS3, DCS, SOS, CSI, OSC, PM, APC.
bool isC1Introducer(char32_t c) {
  return c == 0x8F || c == 0x90 || c == 0x98 || c == 0x9B || c == 0x9D || c == 0x9E || c == 0x9F;
}

// A byte outside any sequence, where bytes are not UTF-8 (or ASCII on a
// UTF-8 terminal); never an 8-bit control that begins a sequence.
void plainByte(std::uint8_t b, Events& out) {
  if (b >= 0x80 && b <= 0x9F) return;  // the other 8-bit controls are no keys
  switch (b) {
    case 0:
      return;
    case 3:
      out.push_back(kBreak);
      return;
    case 19:
      out.push_back(kPause);
      return;
    case 26:
      out.push_back(kSuspend);
      return;
    case 8:
    case 127:
      out.push_back(plain(8));
      return;
    default:
      out.push_back(plain(b));
  }
}

// Token stream: t < 0x3E the known sequence t; 0x3E then a byte n, the known
// sequence n (the table is longer than 0x3E); 0x3F then any byte but Esc,
// that byte as a plain key; t >= 0x40 the plain key t (on a UTF-8 terminal a
// byte from 128 up is sent as its glyph; elsewhere 128 to 159 are no keys and
// are left out).
void tokens(bool utf8, std::string_view input, std::string& stream, Events& expected) {
  const auto& table = sequences();
  for (std::size_t i = 0; i < input.size(); ++i) {
    auto t = static_cast<std::uint8_t>(input[i]);
    if (t <= 0x3E) {
      if (t == 0x3E) {
        if (++i >= input.size()) break;
        t = static_cast<std::uint8_t>(input[i]);
      }
      const Sequence& s = table[t % table.size()];
      stream += bytesOf(s, utf8);
      expected.insert(expected.end(), s.events.begin(), s.events.end());
      continue;
    }
    if (t == 0x3F) {
      if (++i >= input.size()) break;
      t = static_cast<std::uint8_t>(input[i]);
      if (t == 27) continue;
    }
    if (!utf8 && t >= 0x80 && t <= 0x9F) continue;
    if (utf8 && t >= 128) {
      appendUtf8(stream, glyphOf(t));
      expected.push_back(plain(t));
    } else {
      stream += static_cast<char>(t);
      plainByte(t, expected);
    }
  }
}

// The events of a stream without Esc: plain bytes, and on a UTF-8 terminal
// well-formed UTF-8 characters (Unicode table 3-7) that are glyphs of bytes
// from 128 up, or letters with marks the screen lacks (as their base
// letter). An ill-formed character is dropped up to the byte that breaks
// it, which is read afresh; one cut off at the end is dropped.
Events withoutEscape(bool utf8, std::string_view s) {
  Events out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (!utf8 || b < 0x80) {
      plainByte(b, out);
      ++i;
      continue;
    }
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    if (b >= 0xE0 && b <= 0xEF) length = 3;
    if (b >= 0xF0 && b <= 0xF4) length = 4;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
    ++i;
    if (length == 0) continue;
    char32_t c = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    int k = 1;
    for (; k < length && i < s.size(); ++k, ++i) {
      const auto n = static_cast<std::uint8_t>(s[i]);
      if (n < low || n > high) break;
      c = (c << 6) | (n & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (k < length) continue;              // broken off (the breaking byte is read next) or cut off
    if (c >= 0x80 && c <= 0x9F) continue;  // an 8-bit control, no key
    auto byte = byteOfGlyph(c);
    if (byte && *byte >= 128) {
      out.push_back(plain(*byte));
    } else if (auto base = baseLetterOf(c)) {
      // A letter the screen lacks: its base letter, carrying the letter.
      out.push_back(KeyEvent::of(Key::typedAs(static_cast<std::uint8_t>(*base), c)));
    }
  }
  return out;
}

// Whether a stream holds an 8-bit control that begins a sequence: the byte
// itself, or on a UTF-8 terminal C2 and the byte (C2 always begins a
// character, so the pair is always that control).
bool hasC1Introducer(bool utf8, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (!utf8 && isC1Introducer(b)) return true;
    if (utf8 && b == 0xC2 && i + 1 < s.size() &&
        isC1Introducer(static_cast<std::uint8_t>(s[i + 1])))
      return true;
  }
  return false;
}

}  // namespace
}  // namespace dozovu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dozovu;
  if (size < 2) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool tokenMode = (data[0] & 2) != 0;
  const std::uint32_t seed = data[1] * 2654435761u + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  std::string stream;
  Events expected;
  if (tokenMode) {
    tokens(utf8, input, stream, expected);
  } else {
    stream = std::string(input);
  }

  const Events whole = decodeInPieces(utf8, stream, [&](int) { return stream.size(); });
  if (whole.size() > stream.size()) fail("more events than bytes", stream);
  const Events single = decodeInPieces(utf8, stream, [](int) { return std::size_t{1}; });
  if (single != whole) fail("byte by byte differs from whole", stream);
  std::uint32_t r = seed;
  const Events cut =
      decodeInPieces(utf8, stream, [&](int) { return std::size_t{1} + nextRandom(r) % 9; });
  if (cut != whole) fail("random pieces differ from whole", stream);

  if (tokenMode && whole != expected) fail("token stream not decoded to its keys", stream);
  if (!tokenMode && stream.find('\x1b') == std::string::npos && !hasC1Introducer(utf8, stream) &&
      whole != withoutEscape(utf8, stream)) {
    fail("stream without Esc not decoded as plain bytes", stream);
  }

  // With gaps between the pieces, some longer than the Esc delay: the
  // delay may end a sequence early, but the events stay well-formed and a
  // fresh key after the end is read correctly.
  KeyDecoder timed(utf8);
  Events out;
  Nanos at = 0;
  std::size_t from = 0;
  r = seed ^ 0x9E3779B9u;
  while (from < stream.size()) {
    const std::size_t n = 1 + nextRandom(r) % 5;
    at += (nextRandom(r) % 4 == 0) ? KeyDecoder::kEscapeDelay + 1 : 1000;
    if (timed.holding() && at >= *timed.deadline()) timed.expire(out);
    timed.feed(std::string_view(stream).substr(from, n), at, out);
    from += n;
  }
  timed.expire(out);
  for (const KeyEvent& e : out) {
    if (!wellFormed(e)) fail("malformed event with gaps", stream);
  }
  const auto& table = sequences();
  const Sequence& fresh = table[seed % table.size()];
  Events got = timed.feed(bytesOf(fresh, utf8), at + 1);
  timed.expire(got);
  if (got != fresh.events) fail("a known key after the stream and the delay was misread", stream);
  return 0;
}
