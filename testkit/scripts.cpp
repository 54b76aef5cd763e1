/*
 * Builds key sequences and feeds them to a HeadlessPlatform, so that a run can be driven to a
 * chosen item. The keys for a right answer are derived from the item's own rule, fetched by
 * number, so the scripts hold no answers themselves. List picks and typed answers both end in
 * character 13.
 */
#include "testkit/scripts.h"

#include <cstdio>
#include <string_view>
#include <variant>

#include "items/item.h"

namespace dozovu::testkit {
void scriptToFirstItem(HeadlessPlatform& p) {
  p.keys(" ");   // title
  p.keys("\r");  // menu: Start programu
  p.keys("\r");  // instructions
}

std::vector<Key> pickKeys(int n) {
  // Home gives a known start, so n - 1 Downs reach entry n: for n = 3 the keys are Home, Down,
  // Down, Enter.
  std::vector<Key> keys{Key::extended(scan::kHome)};
  for (int i = 1; i < n; ++i) keys.push_back(Key::extended(scan::kDown));
  keys.push_back(Key::character(13));
  return keys;
}

void pick(HeadlessPlatform& p, int n) {
  for (const Key& k : pickKeys(n)) p.key(k);
}

namespace {

std::vector<Key> typedKeys(std::string_view text) {
  std::vector<Key> keys;
  for (char ch : text) keys.push_back(Key::character(static_cast<std::uint8_t>(ch)));
  keys.push_back(Key::character(13));
  return keys;
}

}  // namespace

std::vector<Key> rightKeys(int n) {
  const AnswerRule& rule = itemByNumber(n).rule;
  if (const auto* r = std::get_if<PickIndex>(&rule)) return pickKeys(r->key);
  if (const auto* r = std::get_if<PickPair>(&rule)) {
    std::vector<Key> keys = pickKeys(r->first);
    // The second pick follows the Enter of the first and starts with its own Home.
    for (const Key& k : pickKeys(r->second)) keys.push_back(k);
    return keys;
  }
  if (const auto* r = std::get_if<NumberEquals>(&rule)) {
    char buf[32];
    // %g drops trailing zeros, so 3.0 is typed as "3" and 2.5 as "2.5".
    std::snprintf(buf, sizeof buf, "%g", r->keys[0]);
    return typedKeys(buf);
  }
  if (const auto* r = std::get_if<TextEquals>(&rule)) return typedKeys(r->keys[0]);
  return typedKeys(std::get<UpperTextEquals>(rule).keys[0]);
}

void answerRight(HeadlessPlatform& p, int n) {
  for (const Key& k : rightKeys(n)) p.key(k);
}

void scriptRightUpTo(HeadlessPlatform& p, int n) {
  scriptToFirstItem(p);
  // Stops before item n, which is left waiting for its answer; n = 1 answers nothing.
  for (int i = 1; i < n; ++i) answerRight(p, i);
}

}  // namespace dozovu::testkit
