/*
 * Checks how the bytes a terminal sends become key events: plain keys, two-byte extended keys,
 * break, pause and suspend. Bytes go in through feed with their arrival time; an unfinished
 * sequence is held until it completes or the Esc delay passes, and expire settles what is still
 * held. One table of byte strings and expected events is run whole, cut at each position and
 * joined into a single stream, so the result can't depend on how input is split. The later tests
 * pin the deadline, the limits on endless input, the mapping of UTF-8 to code page 437 and random
 * streams.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/glyphs.h"

namespace dozovu {

// Readable failures: "key 13", "key 0+72", "break".
void PrintTo(const KeyEvent& e, std::ostream* os) {
  // GoogleTest finds PrintTo through the namespace of KeyEvent, so it has to stand in dozovu
  // itself, outside the test namespaces below. The three types without key bytes return early.
  switch (e.type) {
    case KeyEvent::Type::kBreak:
      *os << "break";
      return;
    case KeyEvent::Type::kPause:
      *os << "pause";
      return;
    case KeyEvent::Type::kSuspend:
      *os << "suspend";
      return;
    case KeyEvent::Type::kKey:
      break;
  }
  *os << "key";
  // The cast to an unsigned byte comes first because char may be signed: 0xE9 would otherwise
  // print as -23 instead of 233.
  for (std::size_t i = 0; i < e.key.size(); ++i) {
    *os << (i ? "+" : " ") << static_cast<int>(static_cast<std::uint8_t>(e.key[i]));
  }
  // The typed character is 0 when the key carries none. The stream belongs to the caller, so it is
  // set back to decimal after the hex number.
  if (e.key.typedCharacter() != 0) {
    *os << " typed U+" << std::hex << static_cast<std::uint32_t>(e.key.typedCharacter())
        << std::dec;
  }
}

namespace testing {
namespace {

using Events = std::vector<KeyEvent>;

// Takes an int so that codes above 127, such as 130 for e acute, can be written plainly; the cast
// then brings them into one byte.
KeyEvent K(int code) {
  return KeyEvent::of(Key::character(static_cast<std::uint8_t>(code)));
}
// A letter shown as `code`, typed as `typed`.
KeyEvent T(char code, char32_t typed) {
  return KeyEvent::of(Key::typedAs(static_cast<std::uint8_t>(code), typed));
}
// An extended key has two bytes, 0 and then the scan code, so X(72) is the pair 0, 72 that PrintTo
// shows as "key 0+72".
KeyEvent X(int scanCode) {
  return KeyEvent::of(Key::extended(static_cast<std::uint8_t>(scanCode)));
}
const KeyEvent kBreak = KeyEvent::of(KeyEvent::Type::kBreak);
const KeyEvent kPause = KeyEvent::of(KeyEvent::Type::kPause);
const KeyEvent kSuspend = KeyEvent::of(KeyEvent::Type::kSuspend);

// Second bytes of the extended keys. The function keys run on from kF1 without a gap, so F10 is
// kF1 + 9, or 68.
constexpr int kUp = 72, kDown = 80, kRight = 77, kLeft = 75, kHome = 71, kEnd = 79;
constexpr int kIns = 82, kDel = 83, kPgUp = 73, kPgDn = 81, kF1 = 59;

// All of `bytes` at once, then the Esc delay passes.
Events decodeWhole(std::string_view bytes, bool utf8 = false) {
  KeyDecoder d(utf8);
  Events out = d.feed(bytes, 0);
  // expire takes no time: it settles whatever is held as if the delay had run out. A lone Esc
  // becomes key 27 here, while an unfinished "\x1b[1;5" gives nothing.
  d.expire(out);
  return out;
}

// The same bytes in pieces cut at `cuts` (ascending positions), each piece
// arriving well within the Esc delay of the one before.
Events decodeCut(std::string_view bytes, const std::vector<std::size_t>& cuts, bool utf8 = false) {
  // One decoder takes all the pieces, since its held bytes are what carries a sequence over a cut.
  // With cuts {1}, "\x1b[A" goes in as "\x1b" at time 0 and "[A" at time 1000, and must still give
  // one Up key.
  KeyDecoder d(utf8);
  Events out;
  std::size_t from = 0;
  Nanos at = 0;
  for (std::size_t cut : cuts) {
    // A cut at 0 or at the end makes an empty piece, so feeding no bytes must neither give an
    // event nor disturb what is held.
    d.feed(bytes.substr(from, cut - from), at, out);
    from = cut;
    at += 1000;
  }
  d.feed(bytes.substr(from), at, out);
  d.expire(out);
  return out;
}

// The form an event must have whatever the input was: break, pause and suspend carry no key bytes,
// a one-byte key is not 0, and a two-byte key is 0 followed by a code that is not 0. A lone 0
// would look like the first half of an extended key.
bool wellFormed(const KeyEvent& e) {
  if (e.type != KeyEvent::Type::kKey) return e.key.empty();
  if (e.key.size() == 1) return e.key[0] != '\0';
  return e.key.size() == 2 && e.key[0] == '\0' && e.key[1] != '\0';
}

// One input with the events it must give when UTF-8 is off and the Esc delay passes after the last
// byte.
struct Row {
  const char* name;
  // A std::string and not a C string, because one row has a 0 byte in the middle and needs its
  // length given.
  std::string bytes;
  Events events;
};

const std::vector<Row>& decodingTable() {
  // Some literals are split in two because a hex escape takes in as many hex digits as follow:
  // "\x1b" joined to "a" would be read as the single escape \x1ba. A new row whose escape is
  // followed by 0 to 9 or a to f needs the same split.
  static const std::vector<Row> rows = {
      // Plain bytes and control codes.
      {"letter", "a", {K('a')}},
      {"digits", "09", {K('0'), K('9')}},
      {"blank", " ", {K(' ')}},
      {"enter (CR)", "\r", {K(13)}},
      {"Ctrl+J (LF)", "\n", {K(10)}},
      {"backspace DEL", "\x7f", {K(8)}},
      {"backspace BS", "\b", {K(8)}},
      {"tab", "\t", {K(9)}},
      {"Ctrl+A", "\x01", {K(1)}},
      {"Ctrl+G", "\x07", {K(7)}},
      {"Ctrl+Y", "\x19", {K(25)}},
      {"Ctrl+\\ and Ctrl+_", "\x1c\x1f", {K(28), K(31)}},
      {"NUL gives nothing", std::string("a\0b", 3), {K('a'), K('b')}},
      {"Ctrl+C is break", "\x03", {kBreak}},
      {"Ctrl+S is pause", "\x13", {kPause}},
      {"Ctrl+Z is suspend", "\x1a", {kSuspend}},
      {"high byte without UTF-8", "\xe9\xff", {K(0xe9), K(0xff)}},
      {"lone Esc after the delay", "\x1b", {K(27)}},
      {"Esc Esc", "\x1b\x1b", {K(27), K(27)}},
      // xterm, normal cursor keys (also VTE, tmux, screen).
      {"xterm up", "\x1b[A", {X(kUp)}},
      {"xterm down", "\x1b[B", {X(kDown)}},
      {"xterm right", "\x1b[C", {X(kRight)}},
      {"xterm left", "\x1b[D", {X(kLeft)}},
      {"xterm home", "\x1b[H", {X(kHome)}},
      {"xterm end", "\x1b[F", {X(kEnd)}},
      // xterm, application cursor keys (and VTE's Home/End).
      {"app up", "\x1bOA", {X(kUp)}},
      {"app down", "\x1bOB", {X(kDown)}},
      {"app right", "\x1bOC", {X(kRight)}},
      {"app left", "\x1bOD", {X(kLeft)}},
      {"app home", "\x1bOH", {X(kHome)}},
      {"app end", "\x1bOF", {X(kEnd)}},
      {"keypad enter", "\x1bOM", {K(13)}},
      {"keypad digits", "\x1bOp\x1bOy", {K('0'), K('9')}},
      {"keypad operators",
       "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn",
       {K('+'), K('-'), K('*'), K('/'), K('.')}},
      // The editing keys (xterm, VTE, tmux, screen, Linux console).
      {"home 1~", "\x1b[1~", {X(kHome)}},
      {"insert", "\x1b[2~", {X(kIns)}},
      {"delete", "\x1b[3~", {X(kDel)}},
      {"end 4~", "\x1b[4~", {X(kEnd)}},
      {"page up", "\x1b[5~", {X(kPgUp)}},
      {"page down", "\x1b[6~", {X(kPgDn)}},
      // Function keys.
      {"xterm F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(kF1), X(kF1 + 1), X(kF1 + 2), X(kF1 + 3)}},
      {"vt220 F1..F5",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {X(kF1), X(kF1 + 1), X(kF1 + 2), X(kF1 + 3), X(kF1 + 4)}},
      {"F6..F10",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {X(kF1 + 5), X(kF1 + 6), X(kF1 + 7), X(kF1 + 8), X(kF1 + 9)}},
      {"F11 and F12 are not PC keys here", "\x1b[23~\x1b[24~", {}},
      // rxvt.
      {"rxvt home 7~", "\x1b[7~", {X(kHome)}},
      {"rxvt end 8~", "\x1b[8~", {X(kEnd)}},
      {"rxvt shift up/down", "\x1b[a\x1b[b", {X(kUp), X(kDown)}},
      {"rxvt shift right/left", "\x1b[c\x1b[d", {X(kRight), X(kLeft)}},
      {"rxvt ctrl arrows", "\x1bOa\x1bOb\x1bOc\x1bOd", {X(kUp), X(kDown), X(kRight), X(kLeft)}},
      {"rxvt ctrl home", "\x1b[7^", {X(kHome)}},
      {"rxvt shift delete", "\x1b[3$", {X(kDel)}},
      {"rxvt ctrl shift F1", "\x1b[11@", {X(kF1)}},
      {"rxvt shift F5 then a key", "\x1b[15$x", {X(kF1 + 4), K('x')}},
      // Linux console.
      {"linux F1..F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {X(kF1), X(kF1 + 1), X(kF1 + 2), X(kF1 + 3), X(kF1 + 4)}},
      {"linux pause key", "\x1b[P", {kPause}},
      // Modifiers give the plain key.
      {"ctrl up", "\x1b[1;5A", {X(kUp)}},
      {"shift end", "\x1b[1;2F", {X(kEnd)}},
      {"alt home", "\x1b[1;3H", {X(kHome)}},
      {"ctrl delete", "\x1b[3;5~", {X(kDel)}},
      {"shift F1 xterm", "\x1b[1;2P", {X(kF1)}},
      {"ctrl F5", "\x1b[15;5~", {X(kF1 + 4)}},
      {"old xterm ss3 modifier", "\x1bO5A", {X(kUp)}},
      {"sub-parameters", "\x1b[1;5:1A", {X(kUp)}},
      {"shift tab", "\x1b[Z", {X(15)}},
      // Alt with a letter or digit.
      {"alt q p", "\x1bq\x1bp", {X(16), X(25)}},
      {"alt a l",
       "\x1b"
       "a\x1bl",
       {X(30), X(38)}},
      {"alt z m", "\x1bz\x1bm", {X(44), X(50)}},
      {"alt shift Q", "\x1bQ", {X(16)}},
      {"alt 1 9 0",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {X(120), X(128), X(129)}},
      {"alt o lower case", "\x1bo", {X(24)}},
      {"alt shift O after the delay", "\x1bO", {X(24)}},
      // Esc with a key that forms nothing: both keys.
      {"esc then enter", "\x1b\r", {K(27), K(13)}},
      {"esc then blank", "\x1b ", {K(27), K(' ')}},
      {"esc then ctrl+c", "\x1b\x03", {K(27), kBreak}},
      {"esc esc then up", "\x1b\x1b[A", {K(27), X(kUp)}},
      // Unknown and malformed sequences are dropped whole.
      {"unknown tilde number", "\x1b[99~x", {K('x')}},
      {"tilde without number", "\x1b[~x", {K('x')}},
      {"device attributes reply", "\x1b[?1;2cx", {K('x')}},
      {"mouse report", "\x1b[<0;12;5Mx", {K('x')}},
      {"cursor position report", "\x1b[12;40Rx", {K('x')}},
      {"arrow with a count", "\x1b[5Ax", {K('x')}},
      {"bracketed paste marks", "\x1b[200~ab\x1b[201~", {K('a'), K('b')}},
      {"intermediate byte", "\x1b[1 qx", {K('x')}},
      {"keypad 5", "\x1b[Ex\x1bOEy", {K('x'), K('y')}},
      {"unknown ss3", "\x1bOzx", {K('x')}},
      {"unknown linux final", "\x1b[[Zx", {K('x')}},
      {"ss3 with private marker", "\x1bO?Ax", {K('x')}},
      {"control byte breaks csi", "\x1b[1\r", {K(13)}},
      {"control byte breaks linux", "\x1b[[\t", {K(9)}},
      {"esc breaks csi", "\x1b[1;\x1b[B", {X(kDown)}},
      {"high byte breaks csi", "\x1b[1\xe9", {K(0xe9)}},
      {"esc O then control", "\x1bO\r", {X(24), K(13)}},
      {"unfinished csi after the delay", "\x1b[1;5", {}},
      {"unfinished linux after the delay", "\x1b[[", {}},
      {"over-long sequence", "\x1b[" + std::string(200, '1') + "~x", {K('x')}},
      {"over-long with intermediates", "\x1b[" + std::string(100, '!') + "Ax", {K('x')}},
      {"over-long broken by a control", "\x1b[" + std::string(50, '2') + "\ry", {K(13), K('y')}},
      {"huge number", "\x1b[99999999999999999999~x", {K('x')}},
      // The 8-bit controls, where bytes are not UTF-8: what their 7-bit
      // forms are, and never a typed key. In octal, which no letter after
      // them prolongs: \233 CSI, \217 SS3, \220 DCS, \230 SOS, \234 ST,
      // \235 OSC, \236 PM, \237 APC.
      {"CSI byte and an arrow", "\233A", {X(kUp)}},
      {"CSI byte page up", "\2335~", {X(kPgUp)}},
      {"CSI byte with a modifier", "\2331;5C", {X(kRight)}},
      {"CSI byte, an unknown number, then a digit", "\23331~5", {K('5')}},
      {"CSI byte of a reply", "\233?1;2cx", {K('x')}},
      {"CSI byte of an X10 mouse report", "\233M !!x", {K('x')}},
      {"CSI byte breaks a sequence off", "\x1b[1\233B", {X(kDown)}},
      {"esc then a CSI byte", "\x1b\233A", {K(27), X(kUp)}},
      {"SS3 byte F1", "\217P", {X(kF1)}},
      {"SS3 byte app up", "\217A", {X(kUp)}},
      {"SS3 byte keypad", "\217p\217M", {K('0'), K(13)}},
      {"SS3 byte then a control is no Alt+O", "\217\r", {K(13)}},
      {"lone CSI byte after the delay", "\233", {}},
      {"lone SS3 byte after the delay", "\217", {}},
      {"lone DCS byte after the delay", "\220", {}},
      {"other 8-bit controls are dropped", "\200\204\205\216\221\232\234x", {K('x')}},
      {"DCS byte string ended by the ST byte", "\2201$r0m\234x", {K('x')}},
      {"OSC byte string ended by BEL", "\23511;rgb:0000/0000/0000\x07x", {K('x')}},
      {"OSC byte string ended by ESC \\", "\2350;t\x1b\\x", {K('x')}},
      {"SOS, PM and APC bytes", "\230s\234\236p\234\237a\234x", {K('x')}},
      {"a CSI byte breaks a string off", "\x1b]0;t\233A", {X(kUp)}},
      {"another 8-bit control ends a string", "\x1b]0;t\205x", {K('x')}},
      {"unterminated OSC byte string after the delay", "\2350;title", {}},
      // What the terminal sends unasked is dropped whole, none of it a key.
      {"OSC colour reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {K('x')}},
      {"OSC reply ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {K('x')}},
      {"DCS reply", "\x1bP1+r544e=787465726d\x1b\\x", {K('x')}},
      {"APC string", "\x1b_Gi=1;OK\x1b\\x", {K('x')}},
      {"PM string", "\x1b^private\x1b\\x", {K('x')}},
      {"SOS string", "\x1bXstart of string\x1b\\x", {K('x')}},
      {"empty OSC", "\x1b]\x1b\\x", {K('x')}},
      {"string far past the cap", "\x1b]0;" + std::string(500, 'a') + "\x07x", {K('x')}},
      {"string with control bytes inside", "\x1b]0;a\x03\r\x13\x1a\x07x", {K('x')}},
      {"one-byte ST without UTF-8", "\x1b]0;t\x9cx", {K('x')}},
      {"CAN ends a string", "\x1bPq\x18x", {K('x')}},
      {"string broken by a new sequence", "\x1b]0;t\x1b[A", {X(kUp)}},
      {"unterminated string after the delay", "\x1b]0;title", {}},
      {"X10 mouse report", "\x1b[M !!x", {K('x')}},
      {"X10 mouse report, high bytes", "\x1b[M\xe0\xff\x80x", {K('x')}},
      {"X10 mouse report of control bytes", "\x1b[M\x03\x1b\x13x", {K('x')}},
      {"SGR mouse press and release", "\x1b[<0;12;5M\x1b[<0;12;5mx", {K('x')}},
      {"urxvt mouse report", "\x1b[32;12;5Mx", {K('x')}},
      {"unfinished mouse report after the delay", "\x1b[M !", {}},
      // A string introducer alone is the key combination it also is.
      {"alt shift P after the delay", "\x1bP", {X(25)}},
      {"alt shift X after the delay", "\x1bX", {X(45)}},
      {"esc ] after the delay", "\x1b]", {K(27), K(']')}},
      {"esc ^ after the delay", "\x1b^", {K(27), K('^')}},
  };
  return rows;
}

TEST(KeyDecoderTest, DecodingTable) {
  for (const Row& row : decodingTable()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(decodeWhole(row.bytes), row.events);
  }
}

// A terminal or a slow line may deliver a sequence in any number of reads, so the pieces must give
// what the whole gave.
TEST(KeyDecoderTest, SplitAnywhereGivesTheSameEvents) {
  for (const Row& row : decodingTable()) {
    SCOPED_TRACE(row.name);
    // The end position is included: the three bytes of "\x1b[A" are cut at 0, 1, 2 and 3, of which
    // the first and last leave one piece empty.
    for (std::size_t cut = 0; cut <= row.bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      EXPECT_EQ(decodeCut(row.bytes, {cut}), row.events);
    }
    // Starting at 1 gives single bytes with no empty piece in front. A row of one byte gets no
    // cuts and is fed whole.
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < row.bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(decodeCut(row.bytes, everyByte), row.events);
  }
}

TEST(KeyDecoderTest, RowsRunTogetherKeepEveryKey) {
  // Each complete row leaves the decoder as it found it, so one stream of
  // all rows (those not ending on a held Esc) gives all their events.
  std::string stream;
  Events expected;
  for (const Row& row : decodingTable()) {
    // A fresh decoder sees the row without expire, so holding() tells whether the row ends in the
    // middle of something. Such a row has to be left out: its held Esc or open string would take
    // in the first bytes of the next row and change the events of both.
    KeyDecoder probe;
    probe.feed(row.bytes, 0);
    if (probe.holding()) continue;
    stream += row.bytes;
    // The expected events were written for a decode that ends with expire. For the rows kept here
    // nothing is held at the end, so expire would add nothing and the lists can be joined as they
    // are.
    expected.insert(expected.end(), row.events.begin(), row.events.end());
  }
  EXPECT_EQ(decodeWhole(stream), expected);
}

// An Esc byte is either the Esc key or the start of a sequence, and only time can tell which.
// Until then feed gives nothing, and deadline() says when the caller should stop waiting.
TEST(KeyDecoderTest, LoneEscWaitsForTheDelay) {
  KeyDecoder d;
  EXPECT_FALSE(d.holding());
  EXPECT_EQ(d.deadline(), std::nullopt);
  EXPECT_TRUE(d.feed("\x1b", 1000).empty());
  EXPECT_TRUE(d.holding());
  EXPECT_EQ(d.deadline(), std::optional<Nanos>(1000 + KeyDecoder::kEscapeDelay));
  EXPECT_EQ(d.expire(), (Events{K(27)}));
  EXPECT_FALSE(d.holding());
  EXPECT_EQ(d.deadline(), std::nullopt);
  // The first expire handed the Esc over, so a second must not give it again.
  EXPECT_TRUE(d.expire().empty());
}

// The delay counts from the latest piece and not from the Esc, so a slow line can deliver a long
// sequence in parts. Here the last piece comes 40 ms after the Esc but only 20 ms after the piece
// before it.
TEST(KeyDecoderTest, DeadlineFollowsTheLastArrival) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  d.feed("[1;", 20'000'000);
  EXPECT_EQ(d.deadline(), std::optional<Nanos>(20'000'000 + KeyDecoder::kEscapeDelay));
  EXPECT_EQ(d.feed("5A", 40'000'000), (Events{X(kUp)}));
  EXPECT_FALSE(d.holding());
}

// Once Esc has been given out as a key, the bytes after it start afresh: "[A" is then two typed
// characters and no Up arrow.
TEST(KeyDecoderTest, EscThatExpiredDoesNotJoinWhatFollows) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  Events out = d.expire();
  d.feed("[A", 30'000'000, out);
  EXPECT_EQ(out, (Events{K(27), K('['), K('A')}));
}

TEST(KeyDecoderTest, AnEndlessSequenceKeepsNoMoreThanTheCap) {
  KeyDecoder d;
  d.feed("\x1b[", 0);
  // The loop sends 2000 bytes of parameters. What is kept stays within kMaxSequence, but the
  // decoder still has to know that it is inside a sequence, or the rest of the digits would come
  // out as keys.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(d.feed("1;", i).empty());
    ASSERT_LE(d.heldBytes(), KeyDecoder::kMaxSequence) << i;
  }
  EXPECT_TRUE(d.holding());
  // The "~" is the final byte of the dropped sequence and goes with it; "a" is the first key after
  // it, and nothing is left held.
  EXPECT_EQ(d.feed("~a", 2000), (Events{K('a')}));
  EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(KeyDecoderTest, AStringIntroducerIsAKeyWhenNothingFollowsInTime) {
  KeyDecoder d;
  Events out = d.feed("\x1bP", 0);
  EXPECT_TRUE(out.empty());
  // feed compares the new arrival time with the deadline before it reads the bytes, so no call of
  // expire is needed in between. The late "x" first turns the held "\x1bP" into Alt+Shift+P, scan
  // code 25, and then comes as its own key.
  d.feed("x", KeyDecoder::kEscapeDelay + 1, out);
  EXPECT_EQ(out, (Events{X(25), K('x')}));
  // Nothing is held at this point, so the times may start from 0 again. This time the rest arrives
  // within the delay, and the introducer opens a string that is dropped up to its BEL.
  out = d.feed("\x1b]", 0);
  d.feed("0;t\x07y", KeyDecoder::kEscapeDelay / 2, out);
  EXPECT_EQ(out, (Events{K('y')}));
}

// The text of a string is dropped as it arrives, so heldBytes() stays 0 while holding() is true:
// the string is still open although no byte of it is stored.
TEST(KeyDecoderTest, AnEndlessStringKeepsNothingAndEndsAtAPause) {
  KeyDecoder d;
  d.feed("\x1b]0;", 0);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(d.feed("ab", i).empty());
    ASSERT_EQ(d.heldBytes(), 0u) << i;
  }
  EXPECT_TRUE(d.holding());
  // The last piece came at 999, so this one is one nanosecond past the delay. The pause ends the
  // string, and "c" is a key again.
  EXPECT_EQ(d.feed("c", 1000 + KeyDecoder::kEscapeDelay), (Events{K('c')}));
}

TEST(KeyDecoderTest, OnUtf8TerminalsA9CByteInsideACharacterIsNoSt) {
  // 0x9C is a continuation byte in UTF-8 ("Ŝ" is C5 9C), not ST.
  EXPECT_EQ(decodeWhole("\x1b]0;\xc5\x9c\x07x", true), (Events{K('x')}));
  EXPECT_EQ(decodeWhole("\x1b]0;\xc5\x9cx\x1b\\y", true), (Events{K('y')}));
}

// Two Escs form no combination, so the first is given at once. The second may still start one, and
// with "x" it becomes Alt+X, scan code 45.
TEST(KeyDecoderTest, EscEscHoldsTheSecond) {
  KeyDecoder d;
  EXPECT_EQ(d.feed("\x1b\x1b", 0), (Events{K(27)}));
  EXPECT_TRUE(d.holding());
  EXPECT_EQ(d.feed("x", 1), (Events{X(45)}));
}

// On a UTF-8 terminal a character is put together first and then looked up in code page 437: C3 A9
// is U+00E9, which is byte 130. Characters without a byte there give their base letter, as C5 BE,
// U+017E, gives "z" together with the letter typed, or are dropped whole.
TEST(KeyDecoderTest, Utf8IsMappedToCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    Events events;
  };
  // Code page 437 also has pictures for its control codes: U+266A is that of 13, U+2190 of 27 and
  // U+25D8 of 8. Looked up like letters they would act as Enter, Esc and Backspace, so their row
  // expects no events.
  const Case cases[] = {
      {"ascii stays", "a~", {K('a'), K('~')}},
      {"e acute", "\xc3\xa9", {K(130)}},
      {"u umlaut", "\xc3\xbc", {K(129)}},
      {"double horizontal", "\xe2\x95\x90", {K(205)}},
      {"alpha", "\xce\xb1", {K(224)}},
      {"no-break space", "\xc2\xa0", {K(255)}},
      {"peseta", "\xe2\x82\xa7", {K(158)}},
      {"euro has no byte",
       "\xe2\x82\xac"
       "x",
       {K('x')}},
      {"emoji has no byte",
       "\xf0\x9f\x98\x80"
       "x",
       {K('x')}},
      // A letter the screen lacks comes as its base letter and carries the
      // letter typed; one with no base letter is dropped as before.
      {"czech letter as its base letter",
       "\xc5\xbe"
       "x",
       {T('z', U'\u017e'), K('x')}},
      {"e with caron", "\xc4\x9b", {T('e', U'\u011b')}},
      {"capital U with ring", "\xc5\xae", {T('U', U'\u016e')}},
      {"two marks", "\xc7\x96", {T('u', U'\u01d6')}},
      {"l with stroke has no base letter",
       "\xc5\x82"
       "x",
       {K('x')}},
      {"o with stroke has no base letter",
       "\xc3\xb8"
       "x",
       {K('x')}},
      {"sharp s is its own byte", "\xc3\x9f", {K(225)}},
      {"a letter and a combining mark: the letter", "e\xcc\x8c", {K('e')}},
      {"symbols of control codes do not act", "\xe2\x99\xaa\xe2\x86\x90\xe2\x97\x98", {}},
      {"house symbol is not delete",
       "\xe2\x8c\x82"
       "x",
       {K('x')}},
      {"stray continuation",
       "\x80\xbf"
       "x",
       {K('x')}},
      {"overlong",
       "\xc0\x80\xc1\xbf\xe0\x80\xaf"
       "x",
       {K('x')}},
      {"surrogate",
       "\xed\xa0\x80"
       "x",
       {K('x')}},
      {"past U+10FFFF",
       "\xf4\x90\x80\x80\xf5\x80"
       "x",
       {K('x')}},
      {"broken off by ascii",
       "\xc3"
       "a",
       {K('a')}},
      {"broken off by esc", "\xe2\x95\x1b[A", {X(kUp)}},
      {"broken off by a lead byte", "\xe2\xc3\xa9", {K(130)}},
      {"unfinished after the delay", "\xe2\x95", {}},
      {"alt then a letter with accent", "\x1b\xc3\xa9", {K(27), K(130)}},
      // The 8-bit controls as U+0080 to U+009F (\302, lead byte C2, and the
      // control's own byte, in octal as in the decoding table): what their
      // 7-bit forms are, and never a typed key.
      {"U+009B and an arrow", "\302\233A", {X(kUp)}},
      {"U+009B, an unknown number, then a digit", "\302\23331~5", {K('5')}},
      {"U+008F F1", "\302\217P", {X(kF1)}},
      {"U+008F then a control is no Alt+O", "\302\217\r", {K(13)}},
      {"U+0090 string ended by U+009C", "\302\2201$r\302\234x", {K('x')}},
      {"U+009D string ended by BEL", "\302\2350;t\x07x", {K('x')}},
      {"U+009D string of UTF-8 text ended by ESC \\",
       "\302\2350;\305\234\303\251\x1b\\x",
       {K('x')}},
      {"U+009E and U+009F strings", "\302\236p\302\234\302\237a\302\234x", {K('x')}},
      {"7-bit OSC ended by U+009C", "\x1b]0;t\302\234x", {K('x')}},
      {"U+009B breaks a string off", "\x1b]0;t\302\233A", {X(kUp)}},
      {"a character broken off inside a string", "\x1b]0;\302A\x07x", {K('x')}},
      {"other C1 code points are dropped", "\302\200\302\205\302\216\302\234x", {K('x')}},
      {"a raw CSI byte is no UTF-8", "\233A", {K('A')}},
      {"lone U+009B after the delay", "\302\233", {}},
      {"unterminated U+009D string after the delay", "\302\2350;t", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeWhole(c.bytes, true), c.events);
    // The cuts also fall inside characters, as between C3 and A9, so the decoder has to keep an
    // unfinished character over a feed just as it keeps a sequence.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      EXPECT_EQ(decodeCut(c.bytes, {cut}, true), c.events);
    }
  }
}

// The same two bytes that are the single key 130 with UTF-8 are two keys without it. Both lie
// above 0x9F, outside the range of the 8-bit controls.
TEST(KeyDecoderTest, WithoutUtf8HighBytesAreKeys) {
  EXPECT_EQ(decodeWhole("\xc3\xa9", false), (Events{K(0xc3), K(0xa9)}));
}

TEST(KeyDecoderTest, TheC1RangeIsControlsInEveryLocale) {
  // Bytes 0x80 to 0x9F are CP437 letters, but no 8-bit terminal sends them
  // as letters (in ISO 8859 they are the C1 controls): without UTF-8 they
  // are controls, never keys; on a UTF-8 terminal U+0080 to U+009F are the
  // same controls, while the CP437 letters arrive as their own glyphs.
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    // The loop counts in an int because a byte could never pass 0xFF to end it; glyphOf gets the
    // byte form.
    const auto byte = static_cast<std::uint8_t>(b);
    const bool c1 = b <= 0x9F;
    EXPECT_EQ(decodeWhole(std::string(1, static_cast<char>(b)), false),
              c1 ? Events{} : Events{K(b)});
    if (c1) {
      // As UTF-8 these code points are C2 followed by the control's own byte, C2 80 to C2 9F.
      EXPECT_EQ(decodeWhole(utf8Of(static_cast<char32_t>(b)), true), Events{});
    }
    // Going from byte to glyph and back must give the same byte over the whole upper half: 0x82 is
    // shown as e acute, which arrives as C3 A9 and gives 130 again.
    EXPECT_EQ(decodeWhole(utf8Of(glyphOf(byte)), true), Events{K(b)});
  }
}

TEST(KeyDecoderTest, AStringThatNeverEndsEndsAtTheCap) {
  // With no pause in the input: the string is over after kMaxString bytes
  // and what follows is keys again, its terminator among them.
  struct Case {
    const char* name;
    bool utf8;
    std::string introducer;
  };
  // The three ways to open a string are all here: Esc with a letter, one raw 8-bit byte, and the
  // same control as a UTF-8 pair.
  const Case cases[] = {
      {"ESC ]", false, "\x1b]"},   {"ESC P", false, "\x1bP"},         {"OSC byte", false, "\x9d"},
      {"DCS byte", false, "\x90"}, {"ESC _ on UTF-8", true, "\x1b_"}, {"U+009D", true, "\xc2\x9d"},
  };
  const std::size_t cap = KeyDecoder::kMaxString;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cap counts the bytes after the introducer, however long that is. With cap - 1 letters
    // the terminator is the last byte that still belongs to the string.
    const std::string text(cap - 1, 'q');
    EXPECT_EQ(decodeWhole(c.introducer + text + "\x07x\x1b[A", c.utf8), (Events{K('x'), X(kUp)}));
    // One letter more uses up the cap, so the BEL comes too late to end anything and is key 7.
    EXPECT_EQ(decodeWhole(c.introducer + text + "q\x07x", c.utf8), (Events{K(7), K('x')}));
    // The first cap letters are swallowed and the other 2 * cap are keys, which shows that the
    // decoder does not fall back into the string.
    EXPECT_EQ(decodeWhole(c.introducer + std::string(3 * cap, 'q'), c.utf8),
              Events(2 * cap, K('q')));
    KeyDecoder d(c.utf8);
    d.feed(c.introducer, 0);
    // Byte by byte the limit is exact: the byte that fills the cap is still dropped and the string
    // still counts as open. The next byte is what closes it and becomes a key.
    for (std::size_t i = 0; i < cap; ++i) ASSERT_TRUE(d.feed("q", 1).empty()) << i;
    EXPECT_TRUE(d.holding());
    EXPECT_EQ(d.feed("x", 2), (Events{K('x')}));
    EXPECT_FALSE(d.holding());
  }
  // A character cut by the cap: its other bytes are dropped, not keys.
  std::string boxes;
  for (std::size_t i = 0; i <= cap / 3; ++i) boxes += "\xe2\x95\x90";
  // The check needs the cap to fall inside a character. With a remainder of 1 the first byte of
  // the last three-byte box is the last one counted, and its other two bytes, 95 and 90, come
  // after the end of the string.
  ASSERT_EQ(cap % 3, 1u);
  EXPECT_EQ(decodeWhole("\x1b]" + boxes + "x", true), (Events{K('x')}));
}

TEST(KeyDecoderTest, RandomStreamsSplitAnywhere) {
  // Bytes that make and break sequences, with high bytes for UTF-8.
  std::string alphabet = "\x1b\x1b\x1b[[[OOO;;12345678~~$^@ABCDHFPSZapxqM?<\r\n\t\x7f\x03\x13\x1a";
  // The 0 byte is added as a char, because a literal ends at its first 0 when it is appended as a
  // C string.
  alphabet += '\0';
  alphabet += "\xc3\xa9\xe2\x95\x90\x80\xff\xf0\x9f";
  // The 8-bit controls, raw and as UTF-8 (C2 and the byte).
  alphabet += "\x9b\x8f\x90\x9c\x9d\x85\xc2\xc2\x07]]P";
  // A fixed seed gives the same streams in each run, so a failing round number is enough to find
  // the input again. Bytes repeated in the alphabet, such as Esc, are drawn more often and so
  // start more sequences.
  std::mt19937 rng(20240531);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    // Lengths run from 0 to 59, so an empty stream can occur too.
    std::size_t length = rng() % 60;
    for (std::size_t i = 0; i < length; ++i) bytes += alphabet[rng() % alphabet.size()];
    // Odd rounds decode as UTF-8 and even ones as single bytes, 200 of each.
    bool utf8 = round % 2 == 1;
    Events whole = decodeWhole(bytes, utf8);
    // There is no expected list for random bytes, so the whole decode is checked for its form and
    // then serves as the measure for the cut one.
    for (const KeyEvent& e : whole) EXPECT_TRUE(wellFormed(e));
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      // About one position in three becomes a cut. Going upward keeps the cuts in ascending order,
      // which decodeCut needs to work out the length of each piece.
      if (rng() % 3 == 0) cuts.push_back(i);
    }
    EXPECT_EQ(decodeCut(bytes, cuts, utf8), whole);
  }
}

}  // namespace
}  // namespace testing
}  // namespace dozovu
