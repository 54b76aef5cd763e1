#include "testkit/scripts.h"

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
  p.key(extendedKey(scan::kHome));
  for (int i = 1; i < n; ++i) p.key(extendedKey(scan::kDown));
  p.keys("\r");
}

void answerRight(HeadlessPlatform& p, int n) {
  const Item& it = itemNumber(n);
  switch (it.rule.kind) {
    case RuleKind::pickIndex:
      pick(p, it.rule.picks[0]);
      break;
    case RuleKind::pickPair:
      pick(p, it.rule.picks[0]);
      pick(p, it.rule.picks[1]);
      break;
    case RuleKind::numberEquals: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g\r", it.rule.numbers[0]);
      p.keys(buf);
      break;
    }
    default:
      p.keys(it.rule.texts[0] + "\r");
  }
}

void scriptRightUpTo(HeadlessPlatform& p, int n) {
  scriptToFirstItem(p);
  for (int i = 1; i < n; ++i) answerRight(p, i);
}

}  // namespace dozovu::testing
