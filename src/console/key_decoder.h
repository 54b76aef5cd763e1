#pragma once
// Turns the bytes a terminal sends into key events, without terminfo: the
// escape sequences of xterm (both cursor-key modes), VTE, tmux/screen, rxvt
// and the Linux console. What the terminal sends unasked (OSC, DCS, APC, PM
// and SOS strings, mouse reports) is dropped whole. The 8-bit controls
// 0x80 to 0x9F (raw bytes, or U+0080 to U+009F on a UTF-8 terminal) are
// controls in every locale, never typed keys: CSI, SS3 and the string
// introducers act as ESC [, ESC O and ESC P ] X ^ _ do, any other is dropped.
// Pure: no I/O and no clock of its own; the caller tells when bytes arrived
// and calls expire() once deadline() has passed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.h"
#include "console/platform.h"
#include "console/utf8.h"

namespace dozovu {

struct KeyEvent {
  enum class Type {
    kKey,      // `key` is a well-formed Key of one or two bytes
    kBreak,    // Ctrl+C
    kPause,    // Ctrl+S or a Pause key
    kSuspend,  // Ctrl+Z
  };
  Type type = Type::kKey;
  Key key;

  static KeyEvent of(Key k) { return KeyEvent{Type::kKey, k}; }
  static KeyEvent of(Type t) { return KeyEvent{t, {}}; }
  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  // How long a lone Esc (or any unfinished sequence) waits for what follows.
  static constexpr Nanos kEscapeDelay = 25'000'000;
  // Longest escape sequence kept; longer ones are skipped to their end.
  static constexpr std::size_t kMaxSequence = 32;
  // Longest string (OSC, DCS, APC, PM, SOS) skipped: one that has not ended
  // after this many bytes ends there, and what follows is read as keys.
  static constexpr std::size_t kMaxString = 4096;

  // `utf8`: the terminal sends UTF-8, which is mapped back to CP437 bytes
  // (a letter the screen lacks to its base letter, which carries it:
  // keyOfTyped); otherwise bytes 160 to 255 are keys as they are.
  explicit KeyDecoder(bool utf8 = false) : utf8Terminal_(utf8) {}

  // Decodes bytes that arrived at `at`, appending the events to `out`. Held
  // bytes whose deadline passed before `at` are expired first.
  void feed(std::string_view bytes, Nanos at, std::vector<KeyEvent>& out);
  std::vector<KeyEvent> feed(std::string_view bytes, Nanos at);

  // True while the bytes so far end inside a sequence (a lone Esc included).
  bool holding() const { return state_ != State::kGround; }
  // When the held bytes count as complete: the last arrival + kEscapeDelay.
  std::optional<Nanos> deadline() const;
  // Nothing more came in time: a lone Esc becomes key 27, Esc O becomes
  // Alt+O, Esc with a string introducer the key combination it also is
  // (Alt+P, Alt+X, or Esc and the key), any other unfinished sequence or
  // string is dropped.
  void expire(std::vector<KeyEvent>& out);
  std::vector<KeyEvent> expire();

  // Bytes of an unfinished sequence kept; never more than kMaxSequence.
  std::size_t heldBytes() const { return sequence_.size(); }

 private:
  enum class State {
    kGround,
    kEscape,       // ESC
    kCsi,          // ESC [ (or CSI) and parameter or intermediate bytes
    kLinuxF,       // ESC [ [ (Linux console F1..F5)
    kEscO,         // ESC O alone: SS3, or Alt+O if nothing follows in time
    kSs3,          // ESC O and parameter bytes, or SS3 as one control
    kSkip,         // an over-long sequence, skipped up to its final byte
    kUtf8,         // inside a multi-byte UTF-8 character
    kStringIntro,  // ESC and ] P _ ^ X: a string if more follows in time
    kString,       // inside an OSC, DCS, APC, PM or SOS string, skipped
    kStringEsc,    // ESC inside a string: ST if a backslash follows
    kMouse,        // the three raw bytes of an X10 mouse report, skipped
  };

  void step(std::uint8_t byte, std::vector<KeyEvent>& out);
  // One handler per state; each takes the byte that arrived in it.
  void onGround(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onEscape(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onCsi(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onLinuxF(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onEscO(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onSs3(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onSkip(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onUtf8(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onStringIntro(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onString(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onStringEsc(std::uint8_t byte, std::vector<KeyEvent>& out);
  void onMouse(std::uint8_t byte);

  // Back to ground with nothing held.
  void reset();
  // A character that arrived whole: a key, an event, a C1 control or nothing.
  void character(char32_t c, std::vector<KeyEvent>& out);
  // An 8-bit control, 0x80 to 0x9F.
  void c1Control(char32_t c);
  void startString();
  // A byte of a string's text, counted against kMaxString already.
  void stringText(std::uint8_t byte, std::vector<KeyEvent>& out);
  // Appends a parameter or intermediate byte; over the cap the sequence is skipped.
  void collect(std::uint8_t byte);
  // The sequence ended: back to ground, with its event if it has one.
  void finish(std::optional<KeyEvent> event, std::vector<KeyEvent>& out);
  void introducerAsKeys(std::vector<KeyEvent>& out);

  bool utf8Terminal_;
  State state_ = State::kGround;
  std::string sequence_;          // the bytes after ESC [ or ESC O
  Utf8Decoder utf8_;              // a character under way, in ground or in a string
  std::uint8_t introducer_ = 0;   // the byte after ESC that may begin a string
  std::size_t stringLength_ = 0;  // bytes of the string skipped so far
  int mouseLeft_ = 0;             // bytes of a mouse report still to skip
  Nanos lastArrival_ = 0;
};

}  // namespace dozovu
