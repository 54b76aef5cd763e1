// The numbers the page queues, as the browser backend reads them: every key
// code is its key, every page event its input event, the two never overlap,
// and nothing else is taken; a full queue drops keys only, as the input gate
// does.
#include "page_events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dozovu::page {
namespace {

using Type = InputEvent::Type;

TEST(PageEventsTest, EachNumberIsAKeyOrAnEventOrNothing) {
  struct Case {
    int number;
    std::optional<InputEvent> event;
  };
  const Case kCases[] = {
      // Keys, as Key::code() numbers them.
      {13, InputEvent::of(Key::kEnter)},
      {8, InputEvent::of(Key::kBackspace)},
      {'7', InputEvent::of(Key::character('7'))},
      {255, InputEvent::of(Key::character(255))},
      {256 + 72, InputEvent::of(Key::kUp)},
      {256 + 59, InputEvent::of(Key::kF1)},
      // The page's events.
      {1001, InputEvent::of(Type::kPauseKey)},
      {1002, InputEvent::of(Type::kUnusable, PauseCause::kHidden)},
      {1003, InputEvent::of(Type::kUsable, PauseCause::kHidden)},
      {1004, InputEvent::of(Type::kUnusable, PauseCause::kTooSmall)},
      {1005, InputEvent::of(Type::kUsable, PauseCause::kTooSmall)},
      // A character the screen lacks, by its code point: a letter as its
      // base letter, carrying it; a symbol without one is nothing, and so
      // is what no character's number is.
      {kTyped * 0x11B, InputEvent::of(Key::typedAs('e', U'\u011b'))},  // ě
      {kTyped * 0x16E, InputEvent::of(Key::typedAs('U', U'\u016e'))},  // Ů
      {kTyped * 0xE9, InputEvent::of(Key::character(130))},            // é, the screen's own
      {kTyped * 0x142, std::nullopt},                                  // ł
      {kTyped * 0x20AC, std::nullopt},                                 // €
      {kTyped * 0x110000, std::nullopt},
      {kTyped * 0x7F, std::nullopt},
      // Nothing the program knows: no key, beyond the keys, no break from a
      // page (Ctrl+C copies there), beyond the events.
      {0, std::nullopt},
      {-1, std::nullopt},
      {512, std::nullopt},
      {1000, std::nullopt},
      {1006, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(eventOf(c.number), c.event);
  }
}

TEST(PageEventsTest, EventsHaveTheirOwnNumbersAndNamesAndAreNeverDropped) {
  std::set<int> numbers;
  std::set<std::string_view> names;
  for (const PageEvent& e : kEvents) {
    SCOPED_TRACE(std::string(e.name));
    EXPECT_TRUE(numbers.insert(e.number).second) << "a number of its own";
    EXPECT_TRUE(names.insert(e.name).second) << "a name of its own";
    EXPECT_FALSE(Key::fromCode(e.number).has_value()) << "no key has its number";
    EXPECT_FALSE(droppable(e.event)) << "a full queue lets it pass";
  }
  EXPECT_TRUE(droppable(InputEvent::of(Key::character('7'))));
}

}  // namespace
}  // namespace dozovu::page
