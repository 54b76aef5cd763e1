#include "items/item.h"

#include <algorithm>
#include <stdexcept>

#include "console/text_functions.h"

namespace dozovu {
namespace {

bool anyTextEquals(const std::vector<std::string>& keys, std::string_view text) {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const std::string& key) { return compareTexts(text, key) == 0; });
}

}  // namespace

AnswerRule pickIndex(int key) {
  return PickIndex{key};
}
AnswerRule pickPair(int first, int second) {
  return PickPair{first, second};
}
AnswerRule numberEquals(std::vector<double> keys) {
  return NumberEquals{std::move(keys)};
}
AnswerRule textEquals(std::vector<std::string> keys) {
  return TextEquals{std::move(keys)};
}
AnswerRule upperTextEquals(std::vector<std::string> keys) {
  return UpperTextEquals{std::move(keys)};
}

bool PickIndex::judge(const Answer& answer) const {
  return answer.picks[0] == key;
}

bool PickPair::judge(const Answer& answer) const {
  // With keys 1 and 4, picks 4 and 1 are right; 1 and 1 are wrong.
  int a = answer.picks[0], b = answer.picks[1];
  return (a == first && b == second) || (a == second && b == first);
}

// A typed answer is judged with its letters' marks taken off (the keys have
// none): a word typed with its Czech letters is the word.
bool NumberEquals::judge(const Answer& answer) const {
  return std::find(keys.begin(), keys.end(), numericValue(withoutMarks(answer.typed))) !=
         keys.end();
}

bool TextEquals::judge(const Answer& answer) const {
  return anyTextEquals(keys, withoutMarks(answer.typed));
}

bool UpperTextEquals::judge(const Answer& answer) const {
  return anyTextEquals(keys, upperCase(withoutMarks(answer.typed)));
}

int listsFor(const AnswerRule& rule) {
  return std::visit([](const auto& r) { return r.kLists; }, rule);
}

bool isRight(const AnswerRule& rule, const Answer& answer) {
  // An answer of another shape (picks for a typed item, one pick for two
  // lists) is wrong before any key is looked at.
  return std::visit(
      [&](const auto& r) {
        // The size test must come first: the pick judges index picks unchecked.
        return answer.picks.size() == static_cast<std::size_t>(r.kLists) && r.judge(answer);
      },
      rule);
}

const Item& itemByNumber(int number) {
  for (const ItemGroup& group : itemGroups())
    for (const Item& item : group.items)
      if (item.number == number) return item;
  throw std::out_of_range("no item " + std::to_string(number));
}

}  // namespace dozovu
