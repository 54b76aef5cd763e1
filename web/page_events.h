#pragma once
// What the page queues for the program, one number an event: a key as
// Key::code() numbers it, a character typed that the screen lacks (ě) as
// its code point times kTyped, or one of the page's events below. The page's
// copy of these numbers, of the keys' codes and of the input gate's queue
// bound is generated from here (page_contract.cpp, contract.js), never
// written by hand.
#include <array>
#include <optional>
#include <string_view>

#include "console/key.h"
#include "console/latin_letters.h"
#include "console/platform.h"

namespace dozovu::page {

struct PageEvent {
  std::string_view name;  // as the page's contract names it
  int number;
  InputEvent event;
};

// Above every key's code, so that a number is a key or an event, never both.
inline constexpr int kFirstEvent = 1001;
static_assert(kFirstEvent > Key::extended(255).code());

inline const std::array<PageEvent, 5> kEvents = {{
    {"PAUSE", kFirstEvent, InputEvent::of(InputEvent::Type::kPauseKey)},
    {"HIDDEN", kFirstEvent + 1, InputEvent::of(InputEvent::Type::kUnusable, PauseCause::kHidden)},
    {"VISIBLE", kFirstEvent + 2, InputEvent::of(InputEvent::Type::kUsable, PauseCause::kHidden)},
    // The grid cannot be shown legibly, and then can again.
    {"TOO_SMALL", kFirstEvent + 3,
     InputEvent::of(InputEvent::Type::kUnusable, PauseCause::kTooSmall)},
    {"FITS", kFirstEvent + 4, InputEvent::of(InputEvent::Type::kUsable, PauseCause::kTooSmall)},
}};

// A character beyond ASCII that the screen's character set lacks comes as
// its code point times this: below every key, and below -1 (none in the
// page's queue). The program shows it as its base letter and keeps it as
// typed (keyOfTyped); one with no base letter is nothing.
inline constexpr int kTyped = -1;
inline constexpr int kFirstTyped = 0x80;
inline constexpr int kLastTyped = 0x10FFFF;

// What the page's number `number` is for the program; none for a number it
// does not know.
inline std::optional<InputEvent> eventOf(int number) {
  for (const PageEvent& e : kEvents) {
    if (e.number == number) return e.event;
  }
  if (number <= kTyped * kFirstTyped && number >= kTyped * kLastTyped) {
    if (auto key = keyOfTyped(static_cast<char32_t>(number / kTyped))) return InputEvent::of(*key);
    return std::nullopt;
  }
  if (auto key = Key::fromCode(number)) return InputEvent::of(*key);
  return std::nullopt;
}

// Whether the input gate may drop the event when its queue is full: only
// keys are dropped (the pause, the tab hidden or shown and the grid's state
// always pass), and the page drops what the gate would.
inline bool droppable(const InputEvent& e) {
  return e.type == InputEvent::Type::kKey;
}

}  // namespace dozovu::page
