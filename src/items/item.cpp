#include "items/item.h"

#include <algorithm>

#include "console/text_functions.h"

namespace dozovu {

AnswerRule pickIndex(int key) { return AnswerRule{RuleKind::pickIndex, {key}, {}, {}}; }
AnswerRule pickPair(int first, int second) {
  return AnswerRule{RuleKind::pickPair, {first, second}, {}, {}};
}
AnswerRule numberEquals(std::vector<double> keys) {
  return AnswerRule{RuleKind::numberEquals, {}, std::move(keys), {}};
}
AnswerRule textEquals(std::vector<std::string> keys) {
  return AnswerRule{RuleKind::textEquals, {}, {}, std::move(keys)};
}
AnswerRule upperTextEquals(std::vector<std::string> keys) {
  return AnswerRule{RuleKind::upperTextEquals, {}, {}, std::move(keys)};
}

bool AnswerRule::judgePicks(int first, int second) const {
  switch (kind) {
    case RuleKind::pickIndex:
      return first == picks.at(0);
    case RuleKind::pickPair:
      return (first == picks.at(0) && second == picks.at(1)) ||
             (first == picks.at(1) && second == picks.at(0));
    default:
      return false;
  }
}

bool AnswerRule::judgeText(std::string_view typed) const {
  auto anyText = [&](std::string_view t) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& k) { return compareTexts(t, k) == 0; });
  };
  switch (kind) {
    case RuleKind::numberEquals: {
      double v = numericValue(typed);
      return std::find(numbers.begin(), numbers.end(), v) != numbers.end();
    }
    case RuleKind::textEquals:
      return anyText(typed);
    case RuleKind::upperTextEquals:
      return anyText(upperCase(typed));
    default:
      return false;
  }
}

}  // namespace dozovu
