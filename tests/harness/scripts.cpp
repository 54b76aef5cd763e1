/*
 * Types the keys that take a HeadlessPlatform past the opening screens and through items answered
 * right, reading each answer from the item's own rule.
 */
#include "harness/scripts.h"

#include <cstdio>
#include <stdexcept>

#include "items/item.h"

namespace dozovu::testing {
const Item& itemNumber(int number) {
  for (const ItemGroup& g : itemGroups()) {
    for (const Item& i : g.items) {
      if (i.number == number) return i;
    }
  }
  throw std::out_of_range("no such item");
}

void scriptToFirstItem(HeadlessPlatform& p) {
  p.keys(" ");   // title
  p.keys("\r");  // menu: Start programu
  p.keys("\r");  // instructions
}

void pick(HeadlessPlatform& p, int n) {
  // Home first, so the count starts at the top entry wherever the selection was; n is 1-based, so
  // entry 3 takes two Downs.
  p.key(extendedKey(scan::kHome));
  for (int i = 1; i < n; ++i) p.key(extendedKey(scan::kDown));
  p.keys("\r");
}

void answerRight(HeadlessPlatform& p, int n) {
  const AnswerRule& rule = itemNumber(n).rule;
  if (const auto* r = std::get_if<PickIndex>(&rule)) {
    pick(p, r->key);
  } else if (const auto* r = std::get_if<PickPair>(&rule)) {
    pick(p, r->first);
    pick(p, r->second);
  } else if (const auto* r = std::get_if<NumberEquals>(&rule)) {
    char buf[32];
    // %g drops trailing zeros: 5600 is typed as "5600", 2.5 as "2.5".
    std::snprintf(buf, sizeof buf, "%g\r", r->keys[0]);
    p.keys(buf);
  } else if (const auto* r = std::get_if<TextEquals>(&rule)) {
    p.keys(r->keys[0] + "\r");
  } else {
    p.keys(std::get<UpperTextEquals>(rule).keys[0] + "\r");
  }
}

void scriptRightUpTo(HeadlessPlatform& p, int n) {
  scriptToFirstItem(p);
  // Item n itself is left unanswered.
  for (int i = 1; i < n; ++i) answerRight(p, i);
}

}  // namespace dozovu::testing
