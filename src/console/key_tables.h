#pragma once
// Which key an escape sequence stands for, once the decoder has found where
// it begins and ends: the letter finals shared by CSI and SS3, the numbers
// of CSI n ~, the keypad of SS3, the Linux console's function keys and the
// Alt combinations. Tables only; no state.
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key.h"
#include "console/key_decoder.h"

namespace dozovu {

// The event of a finished CSI sequence: `params` are the parameter and
// intermediate bytes between ESC [ and the final byte. None for a sequence
// that is no key (a reply, a mouse report, an unknown key).
std::optional<KeyEvent> csiEvent(std::string_view params, std::uint8_t final);

// The event of a finished SS3 sequence (ESC O, parameter bytes, a final).
std::optional<KeyEvent> ss3Event(std::string_view params, std::uint8_t final);

// F1 to F5 of the Linux console: ESC [ [ and a final from A to E.
std::optional<Key> linuxFunctionKey(std::uint8_t final);

// The PC scan code of Alt and a letter or digit (sent as ESC and the key).
std::optional<std::uint8_t> altScanCode(std::uint8_t byte);

}  // namespace dozovu
