#pragma once
// The item model: what an item shows, where its answer is collected and how
// the answer is judged. All items are constant tables (item_tables.cpp).
#include <string>
#include <string_view>
#include <vector>

namespace dozovu {

// A text at a position, printed exactly; most are followed by a line end.
struct ScreenText {
  int row;
  int column;
  std::string text;
  bool lineEnd = true;
};

// `count` blanks at a position, then a line end: erases what a larger
// element of an earlier item left there.
struct BlankRun {
  int row;
  int column;
  int count;
};

enum class RuleKind { pickIndex, pickPair, numberEquals, textEquals, upperTextEquals };

struct AnswerRule {
  RuleKind kind;
  std::vector<int> picks;          // pickIndex: one entry; pickPair: the two
  std::vector<double> numbers;     // numberEquals
  std::vector<std::string> texts;  // textEquals, upperTextEquals

  // Choice items: the first pick, and for pickPair the second.
  bool judgePicks(int first, int second = 0) const;
  // Typed items: the text exactly as typed.
  bool judgeText(std::string_view typed) const;
};

AnswerRule pickIndex(int key);
AnswerRule pickPair(int first, int second);
AnswerRule numberEquals(std::vector<double> keys);
AnswerRule textEquals(std::vector<std::string> keys);
AnswerRule upperTextEquals(std::vector<std::string> keys);

enum class AnswerBox { none, series, letter, problem };

struct Item {
  int number;
  std::vector<ScreenText> stimulus;
  std::vector<BlankRun> blanks;
  std::vector<std::string> entries;  // choice items (empty in group 7: shared)
  AnswerBox answerBox = AnswerBox::none;
  int fieldRow = 0;
  int fieldColumn = 0;
  AnswerRule rule;
  bool resetSelectionWhenCorrect = false;

  bool isChoice() const {
    return rule.kind == RuleKind::pickIndex || rule.kind == RuleKind::pickPair;
  }
};

struct ItemGroup {
  int number;
  std::vector<Item> items;
  std::vector<ScreenText> introLines;
  std::string prompt;  // at row 23, column 10
  int listLeft = 0;    // choice groups: column and row of entry 1, entry width
  int listTop = 0;
  int listWidth = 0;
  // Group 7: the one list all its items use, filled by its intro.
  std::vector<std::string> sharedEntries;
};

// The eight groups of ten items, in order; group 7's sharedEntries empty.
const std::vector<ItemGroup>& itemGroups();
// The ten proverb entries the group 7 intro fills in.
const std::vector<std::string>& proverbEntries();

}  // namespace dozovu
