#pragma once
// The item model: what an item shows, where its answer is collected and how
// the answer is judged. All items are constant tables (item_tables.cpp),
// built once; the sequence only reads them.
#include <string>
#include <string_view>
#include <variant>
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

// What the person gave for one item: the entry number picked in each choice
// list shown, or the text typed into the answer field as the field showed
// it (CP437), and what was keyed for it (UTF-8, marks included: "světlo"
// where the field showed "svetlo").
struct Answer {
  std::vector<int> picks;
  std::string typed;
  std::string keyed = {};
};

// The answer rules, one type per kind with its keys. `kLists` is how many
// choice lists the answer takes (0: the answer is typed); `judge` sees only
// answers of that shape (isRight checks it). A typed text is judged with
// the marks of its letters taken off (withoutMarks: é is e).
struct PickIndex {
  static constexpr int kLists = 1;
  int key;
  bool judge(const Answer& answer) const;
};
// Right when the two picks are the two keys, in either order.
struct PickPair {
  static constexpr int kLists = 2;
  int first;
  int second;
  bool judge(const Answer& answer) const;
};
// Right when the numeric value of the text is one of the keys.
struct NumberEquals {
  static constexpr int kLists = 0;
  std::vector<double> keys;
  bool judge(const Answer& answer) const;
};
// Right when the text is one of the keys exactly.
struct TextEquals {
  static constexpr int kLists = 0;
  std::vector<std::string> keys;
  bool judge(const Answer& answer) const;
};
// Right when the text, its letters a to z upper-cased, is one of the keys.
struct UpperTextEquals {
  static constexpr int kLists = 0;
  std::vector<std::string> keys;
  bool judge(const Answer& answer) const;
};

using AnswerRule = std::variant<PickIndex, PickPair, NumberEquals, TextEquals, UpperTextEquals>;

AnswerRule pickIndex(int key);
AnswerRule pickPair(int first, int second);
AnswerRule numberEquals(std::vector<double> keys);
AnswerRule textEquals(std::vector<std::string> keys);
AnswerRule upperTextEquals(std::vector<std::string> keys);

// How many choice lists an answer by `rule` takes; 0 for a typed answer.
int listsFor(const AnswerRule& rule);
// Whether `answer` is right by `rule`. An answer of the other sort (picks for
// a typed rule, a text for a choice rule) is never right.
bool isRight(const AnswerRule& rule, const Answer& answer);

enum class AnswerBox { kNone, kSeries, kLetter, kProblem };

struct Item {
  int number;
  int group = 0;  // the number of its group, 1..8
  std::vector<ScreenText> stimulus;
  // The group's intro prints the stimulus, so the item itself shows none.
  bool stimulusOnIntro = false;
  std::vector<BlankRun> blanks;
  std::vector<std::string> entries;  // choice items (empty in group 7: shared)
  // Choice items: when not 0, the first list opens on this entry instead of
  // the pick carried over from the list before.
  int opensOnEntry = 0;
  AnswerBox answerBox = AnswerBox::kNone;
  int fieldRow = 0;
  int fieldColumn = 0;
  AnswerRule rule;
  bool resetSelectionWhenCorrect = false;
  // After judging, blank the word problem text (clearProblemText).
  bool clearsProblemText = false;

  int lists() const { return listsFor(rule); }
  bool isChoice() const { return lists() > 0; }
};

struct ItemGroup {
  int number;
  std::vector<Item> items;
  std::vector<ScreenText> introLines;
  std::string prompt;  // at row 23, column 10
  int listLeft = 0;    // choice groups: column and row of entry 1, entry width
  int listTop = 0;
  int listWidth = 0;
  // Group 7: the one list all its items use.
  std::vector<std::string> sharedEntries;

  // The entries the list of `item` (one of this group's) shows.
  const std::vector<std::string>& entriesOf(const Item& item) const {
    return item.entries.empty() ? sharedEntries : item.entries;
  }
};

// The eight groups of ten items, in order.
const std::vector<ItemGroup>& itemGroups();
// The group `item` (one of the tables') belongs to.
inline const ItemGroup& groupOf(const Item& item) {
  return itemGroups()[static_cast<std::size_t>(item.group - 1)];
}
// Item 1 to 80; throws std::out_of_range for any other number.
const Item& itemByNumber(int number);

}  // namespace dozovu
