// The item tables: layout of every group and item, the lengths that blank
// earlier texts, and how every item's rule judges its right answer and its
// near misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "items/item.h"

namespace dozovu {
namespace {

// Items run from 1 and groups hold ten: item 10 gives index 0, item 11 index 1, item 80 index 7.
// The number must be at least 1, because 0 would also come out as index 0; at() throws from 81 on.
const ItemGroup& groupOf(int number) {
  return itemGroups().at((number - 1) / 10);
}

// The keys of a choice rule: the entry numbers that are right.
std::vector<int> pickKeys(const AnswerRule& rule) {
  // Keys count from 1, as list entries do. A pair gives its two keys in stored order, and an empty
  // result means that the rule is not a choice.
  if (const auto* r = std::get_if<PickIndex>(&rule)) return {r->key};
  if (const auto* r = std::get_if<PickPair>(&rule)) return {r->first, r->second};
  return {};
}

// The keys of a text rule.
std::vector<std::string> textKeys(const AnswerRule& rule) {
  // A number rule has no text keys and gives an empty list, so callers can loop over the result
  // for any item.
  if (const auto* r = std::get_if<TextEquals>(&rule)) return r->keys;
  if (const auto* r = std::get_if<UpperTextEquals>(&rule)) return r->keys;
  return {};
}

// Finds a rule type's place in the variant by building a default one and asking for its index.
// Comparing indexes this way does not depend on the order of the alternatives in AnswerRule.
template <class Rule>
std::size_t kind() {
  return AnswerRule(Rule{}).index();
}

// Every text a group shows: intro, prompt, stimuli, entries.
std::vector<std::string> allTexts() {
  std::vector<std::string> texts;
  for (const ItemGroup& group : itemGroups()) {
    texts.push_back(group.prompt);
    texts.insert(texts.end(), group.sharedEntries.begin(), group.sharedEntries.end());
    for (const ScreenText& line : group.introLines) texts.push_back(line.text);
    for (const Item& item : group.items) {
      for (const ScreenText& s : item.stimulus) texts.push_back(s.text);
      for (const std::string& e : item.entries) texts.push_back(e);
      // The accepted answers are gathered along with the texts on screen, so the ASCII check
      // covers them too.
      for (const std::string& k : textKeys(item.rule)) texts.push_back(k);
    }
  }
  return texts;
}

// Columns count from 1 and the first character stands in s.column itself, hence the - 1: a text of
// 25 characters at column 10 ends in column 34.
int lastColumn(const ScreenText& s) {
  return s.column + static_cast<int>(s.text.size()) - 1;
}

TEST(ItemTables, EightGroupsOfTenItemsNumberedOneToEighty) {
  const auto& groups = itemGroups();
  ASSERT_EQ(groups.size(), 8u);
  // The counter runs on across the groups, so it proves one unbroken numbering and not just ten
  // numbers in each group.
  int expected = 1;
  for (int g = 0; g < 8; ++g) {
    SCOPED_TRACE("group " + std::to_string(g + 1));
    EXPECT_EQ(groups[g].number, g + 1);
    ASSERT_EQ(groups[g].items.size(), 10u);
    for (const Item& item : groups[g].items) EXPECT_EQ(item.number, expected++);
  }
}

TEST(ItemTables, IntroLinesAndPrompts) {
  struct Row {
    int group;
    std::vector<ScreenText> lines;
    std::string prompt;
  };
  // Texts are compared to the last blank. The prompts begin and end with one, except that of group
  // 5, which has none at its end.
  const Row rows[] = {
      {1,
       {{5, 5, "Jedno z peti slov znamena priblize totez,co prvni."},
        {6, 10, "Tvym ukolem je slovo najit."}},
       " Vyberte sipkami a stlacte ENTER "},
      {2,
       {{5, 5, "Napis na konec kazde rady cisel to,"}, {6, 5, "ktere ma logicky nasledovat."}},
       " Napis jedno cislo "},
      {3,
       {{5, 5, "V nasledujicich vetach jsou 2 slova prehazena."},
        {6, 10, "Tvym ukolem je tato slova najit."}},
       " Vyberte sipkami a stlacte ENTER ; toto opakujte dvakrat "},
      {4,
       {{5, 5, "Kazda rada ma tri cisla,ve druhe vsak treti chybi."},
        {6, 5, "Mas ho doplnit;vztah hornich a dolnich cisel je"},
        {7, 5, "ve vsech trech dvojicich stejny."}},
       " Napiste jedno cislo "},
      {5,
       {{5, 5, "Napis na konec rady pismeno to,ktere by melo"}, {6, 5, "logicky nasledovat."}},
       " Napiste jedno pismeno a stlacte ENTER"},
      {6,
       {{5, 5, "V nasledujici uloze ma ctvrte slovo ke tretimu stejny vztah"},
        {6, 5, "jako druhe k prvnimu."},
        {7, 10, "Tvym ukolem je slovo dosadit."}},
       " Napiste slovo a stlacte ENTER "},
      {7,
       {{5, 5, "Z nasledujicich prislovi vyber to,ktere vyznamem"},
        {6, 5, "nejlepe odpovida zadanemu prislovi."}},
       " Vyberte sipkami a stlacte ENTER "},
      {8,
       {{5, 5, "V teto skupine jsou slovni priklady."},
        {6, 5, "Odpovez na ne cislem  (desetinna carka se znaci  '.' )."}},
       " Napiste cislo "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("group " + std::to_string(row.group));
    const ItemGroup& group = itemGroups().at(row.group - 1);
    EXPECT_EQ(group.prompt, row.prompt);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // length.
    ASSERT_EQ(group.introLines.size(), row.lines.size());
    for (size_t i = 0; i < row.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      EXPECT_EQ(group.introLines[i].row, row.lines[i].row);
      EXPECT_EQ(group.introLines[i].column, row.lines[i].column);
      EXPECT_EQ(group.introLines[i].text, row.lines[i].text);
      EXPECT_TRUE(group.introLines[i].lineEnd);
    }
  }
}

TEST(ItemTables, GroupAnswerPlaces) {
  // Zeros mean that a place is not used: typed groups have no list, and choice groups have no
  // field. Rows and columns are shared by all items of a group, so one row of the table covers ten
  // items.
  struct Row {
    int group;
    std::size_t kind;
    int listLeft, listTop, listWidth;
    AnswerBox box;
    int fieldRow, fieldColumn;
  };
  const Row rows[] = {
      {1, kind<PickIndex>(), 30, 15, 12, AnswerBox::kNone, 0, 0},
      {2, kind<NumberEquals>(), 0, 0, 0, AnswerBox::kSeries, 15, 40},
      {3, kind<PickPair>(), 30, 15, 15, AnswerBox::kNone, 0, 0},
      {4, kind<NumberEquals>(), 0, 0, 0, AnswerBox::kNone, 16, 37},
      {5, kind<TextEquals>(), 0, 0, 0, AnswerBox::kLetter, 15, 37},
      {6, kind<UpperTextEquals>(), 0, 0, 0, AnswerBox::kNone, 15, 45},
      {7, kind<PickIndex>(), 20, 12, 38, AnswerBox::kNone, 0, 0},
      {8, kind<NumberEquals>(), 0, 0, 0, AnswerBox::kProblem, 21, 37},
  };
  for (const Row& row : rows) {
    const ItemGroup& group = itemGroups().at(row.group - 1);
    SCOPED_TRACE("group " + std::to_string(row.group));
    EXPECT_EQ(group.listLeft, row.listLeft);
    EXPECT_EQ(group.listTop, row.listTop);
    EXPECT_EQ(group.listWidth, row.listWidth);
    // Only the proverbs share one list.
    EXPECT_EQ(group.sharedEntries.empty(), row.group != 7);
    for (const Item& item : group.items) {
      SCOPED_TRACE("item " + std::to_string(item.number));
      // The last problem is answered with an expression, not a number.
      std::size_t expected = item.number == 80 ? kind<TextEquals>() : row.kind;
      // Compares which kind of rule is held, not its keys. A text rule suits item 80 because
      // numericValue would stop at the slash and read "99/9" as 99.
      EXPECT_EQ(item.rule.index(), expected);
      EXPECT_EQ(item.answerBox, row.box);
      EXPECT_EQ(item.fieldRow, row.fieldRow);
      EXPECT_EQ(item.fieldColumn, row.fieldColumn);
      if (!item.isChoice()) {
        EXPECT_TRUE(item.entries.empty());
      }
    }
  }
}

TEST(ItemTables, ChoiceEntriesHaveTheGroupWidthAndEachItemsCount) {
  // count is the number of entries the item itself holds. In group 7 it is 0, and the list comes
  // from the group through entriesOf.
  struct Row {
    int item;
    size_t count;
  };
  const Row rows[] = {
      // clang-format off
      {1, 5},  {2, 5},  {3, 5},  {4, 5},  {5, 5},  {6, 5},  {7, 5},  {8, 5},  {9, 5},  {10, 5},
      {21, 4}, {22, 5}, {23, 5}, {24, 5}, {25, 6}, {26, 5}, {27, 6}, {28, 7}, {29, 5}, {30, 5},
      // Group 7 uses the shared proverb list.
      {61, 0}, {62, 0}, {63, 0}, {64, 0}, {65, 0}, {66, 0}, {67, 0}, {68, 0}, {69, 0}, {70, 0},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("item " + std::to_string(row.item));
    const Item& item = itemByNumber(row.item);
    const ItemGroup& group = groupOf(row.item);
    ASSERT_TRUE(item.isChoice());
    EXPECT_EQ(item.entries.size(), row.count);
    // Entries are padded with blanks to the width of the list, so a changed word needs its padding
    // adjusted as well.
    for (const std::string& entry : group.entriesOf(item)) {
      EXPECT_EQ(entry.size(), size_t(group.listWidth)) << entry;
    }
    // Every key names an entry of the list the item shows.
    int listed = static_cast<int>(group.entriesOf(item).size());
    std::vector<int> keys = pickKeys(item.rule);
    for (int key : keys) {
      EXPECT_GE(key, 1);
      EXPECT_LE(key, listed);
    }
    // One key per list shown; the two keys of a pair differ.
    ASSERT_EQ(keys.size(), size_t(item.lists()));
    if (keys.size() == 2) {
      EXPECT_NE(keys[0], keys[1]);
    }
  }
}

TEST(ItemTables, ProverbEntriesAreEachTheKeyOfExactlyOneItem) {
  const auto& entries = groupOf(61).sharedEntries;
  ASSERT_EQ(entries.size(), 10u);
  for (const std::string& entry : entries) EXPECT_EQ(entry.size(), 38u) << entry;
  EXPECT_EQ(entries[0], "Vypustene slovo parem koni nepochytas.");
  EXPECT_EQ(entries[9], "Stom ohybej dokud je mlady.           ");
  // One element more than there are entries, so that an entry number from 1 can be the index.
  // Element 0 stays unused.
  std::vector<int> keyed(entries.size() + 1, 0);
  // Indexes count from 0, so 6 is group 7.
  for (const Item& item : itemGroups().at(6).items) {
    std::vector<int> keys = pickKeys(item.rule);
    ASSERT_EQ(keys.size(), 1u);
    int key = keys[0];
    // These two stop the test before a key outside the list could index past the end of keyed.
    ASSERT_GE(key, 1);
    ASSERT_LE(key, 10);
    ++keyed[key];
  }
  for (int entry = 1; entry <= 10; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    // Ten items with one key each and ten entries hit once make a one-to-one match, so giving two
    // items the same proverb leaves another entry at 0.
    EXPECT_EQ(keyed[entry], 1);
  }
}

// The word, sentence or proverb of the choice items: one text with a line end.
TEST(ItemTables, ChoiceStimuliStandInTheGroupsPlaceWithTheirLength) {
  struct Row {
    int item;
    size_t length;
  };
  // Lengths include any blanks at the ends of a text. The longest sentence, item 27 with 50
  // characters from column 5, ends in column 54.
  const Row rows[] = {
      {1, 6},   {2, 7},   {3, 8},   {4, 7},   {5, 11},  {6, 10},  {7, 11},  {8, 10},
      {9, 10},  {10, 10}, {21, 33}, {22, 34}, {23, 32}, {24, 35}, {25, 41}, {26, 46},
      {27, 50}, {28, 40}, {29, 45}, {30, 45}, {61, 19}, {62, 26}, {63, 36}, {64, 38},
      {65, 30}, {66, 28}, {67, 31}, {68, 24}, {69, 40}, {70, 43},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("item " + std::to_string(row.item));
    const Item& item = itemByNumber(row.item);
    ASSERT_EQ(item.stimulus.size(), 1u);
    const ScreenText& s = item.stimulus[0];
    int group = groupOf(row.item).number;
    // Proverbs stand one row higher than the other stimuli, in keeping with their list, which
    // begins on row 12 and not on row 15.
    EXPECT_EQ(s.row, group == 7 ? 9 : 10);
    EXPECT_EQ(s.column, group == 3 ? 5 : 10);
    EXPECT_EQ(s.text.size(), row.length) << '"' << s.text << '"';
    EXPECT_TRUE(s.lineEnd);
  }
}

TEST(ItemTables, TypedStimuliStandWhereTheirAnswerBoxesFit) {
  // Indexes count from 0: 1, 3, 4 and 5 below are groups 2, 4, 5 and 6, the typed groups with a
  // fixed layout.
  for (const Item& item : itemGroups().at(1).items) {
    SCOPED_TRACE("series " + std::to_string(item.number));
    ASSERT_EQ(item.stimulus.size(), 1u);
    const ScreenText& s = item.stimulus[0];
    EXPECT_EQ(s.row, 15);
    EXPECT_EQ(s.column, 10);
    EXPECT_EQ(s.text.size(), 25u);
    // From column 10 the 25 characters reach column 34, which leaves room before the answer field
    // in column 40 of the same row.
    EXPECT_EQ(lastColumn(s), 34);
    EXPECT_EQ(s.text.back(), ',');
    // The series box follows on the same row.
    EXPECT_FALSE(s.lineEnd);
  }
  for (const Item& item : itemGroups().at(3).items) {
    SCOPED_TRACE("pairs " + std::to_string(item.number));
    ASSERT_EQ(item.stimulus.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      // The two number rows stand on rows 15 and 16. The lower one shares its row with the answer
      // field, which begins in column 37.
      EXPECT_EQ(item.stimulus[i].row, 15 + i);
      EXPECT_EQ(item.stimulus[i].column, 20);
      EXPECT_EQ(item.stimulus[i].text.size(), 19u);
      EXPECT_TRUE(item.stimulus[i].lineEnd);
    }
    // Columns 34 to 38 of the lower row blank the previous answer's start.
    EXPECT_EQ(item.stimulus[1].text.substr(14), "     ");
    // Numbers right-aligned to columns 29, 33 and 37; the answer under the third.
    const std::string& upper = item.stimulus[0].text;
    // The text begins in column 20, so subtracting 20 turns a column into an index: 29, 33 and 37
    // are indexes 9, 13 and 17. Numbers are right-aligned, so a character there is the last digit,
    // whatever the length of the number.
    const std::string& lower = item.stimulus[1].text;
    for (int column : {29, 33, 37}) EXPECT_NE(upper[column - 20], ' ') << upper;
    for (int column : {29, 33}) EXPECT_NE(lower[column - 20], ' ') << lower;
  }
  for (const Item& item : itemGroups().at(4).items) {
    SCOPED_TRACE("letters " + std::to_string(item.number));
    ASSERT_EQ(item.stimulus.size(), 1u);
    const ScreenText& s = item.stimulus[0];
    EXPECT_EQ(s.row, 15);
    EXPECT_EQ(s.column, 20);
    EXPECT_EQ(s.text.size(), 12u);
    EXPECT_EQ(lastColumn(s), 31);
    EXPECT_TRUE(s.lineEnd);
    // Leading blanks are skipped, and from there to the end nothing but capitals may stand, so a
    // blank between or after the letters fails. A text of blanks alone makes substr throw, which
    // fails the test too.
    std::string letters = s.text.substr(s.text.find_first_not_of(' '));
    EXPECT_TRUE(std::all_of(letters.begin(), letters.end(), [](char c) {
      return c >= 'A' && c <= 'Z';
    })) << s.text;
  }
  for (const Item& item : itemGroups().at(5).items) {
    SCOPED_TRACE("analogy " + std::to_string(item.number));
    ASSERT_EQ(item.stimulus.size(), 1u);
    const ScreenText& s = item.stimulus[0];
    EXPECT_EQ(s.row, 15);
    EXPECT_EQ(s.column, 5);
    // From column 5 the 36 characters reach column 40. The last three, indexes 33 to 35, are the
    // dash with its blanks in columns 38 to 40, and the answer field follows in column 45.
    EXPECT_EQ(s.text.size(), 36u);
    EXPECT_EQ(lastColumn(s), 40);
    EXPECT_EQ(s.text.substr(33), " - ");
    EXPECT_TRUE(s.lineEnd);
  }
}

TEST(ItemTables, BlankRunsOnlyWhereAnEarlierElementMustBeErased) {
  struct Row {
    int item;
    std::vector<BlankRun> blanks;
  };
  // A run is needed where a list gets shorter. Item 26 shows five entries after six and clears row
  // 21; item 29 shows five after seven and clears rows 21 and 22. Items 27 and 28 show longer
  // lists than the ones before them and need none. Item 52's run starts in column 40, still inside
  // the stimulus, but the character there is the closing blank of " - ".
  const Row rows[] = {
      // The bottom of item 25's six-entry and item 28's seven-entry lists.
      {26, {{21, 20, 45}}},
      {29, {{21, 20, 44}, {22, 20, 44}}},
      // The previous analogy answer.
      {51, {{15, 45, 27}}},
      {52, {{15, 40, 22}}},
      {53, {{15, 45, 27}}},
      {54, {{15, 45, 27}}},
      {55, {{15, 45, 29}}},
      {56, {{15, 45, 28}}},
      {57, {{15, 45, 26}}},
      {58, {{15, 45, 23}}},
      {59, {{15, 45, 24}}},
      {60, {{15, 45, 25}}},
  };
  // Remembers the items listed above, so that the loop at the end can require all others to have
  // no runs. A run added to an item must therefore be added to the table as well.
  std::set<int> withBlanks;
  for (const Row& row : rows) {
    SCOPED_TRACE("item " + std::to_string(row.item));
    withBlanks.insert(row.item);
    const Item& item = itemByNumber(row.item);
    ASSERT_EQ(item.blanks.size(), row.blanks.size());
    for (size_t i = 0; i < row.blanks.size(); ++i) {
      EXPECT_EQ(item.blanks[i].row, row.blanks[i].row);
      EXPECT_EQ(item.blanks[i].column, row.blanks[i].column);
      EXPECT_EQ(item.blanks[i].count, row.blanks[i].count);
    }
  }
  for (const ItemGroup& group : itemGroups())
    for (const Item& item : group.items)
      if (!withBlanks.count(item.number)) {
        SCOPED_TRACE("item " + std::to_string(item.number));
        EXPECT_TRUE(item.blanks.empty());
      }
}

TEST(ItemTables, WordProblemLines) {
  struct Row {
    int item;
    size_t lines;
  };
  // The counts matter beyond the layout: the last line of each problem is the one whose ending is
  // checked below.
  const Row rows[] = {{71, 2}, {72, 3}, {73, 2}, {74, 2}, {75, 2},
                      {76, 2}, {77, 3}, {78, 4}, {79, 4}, {80, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE("item " + std::to_string(row.item));
    const Item& item = itemByNumber(row.item);
    ASSERT_EQ(item.stimulus.size(), row.lines);
    for (size_t i = 0; i < row.lines; ++i) {
      const ScreenText& s = item.stimulus[i];
      // Lines follow one another from row 9 without gaps, so a problem of four lines ends on row
      // 12.
      EXPECT_EQ(s.row, 9 + static_cast<int>(i));
      EXPECT_EQ(s.column, 5);
      EXPECT_TRUE(s.lineEnd);
      // From column 5 a line of 66 characters ends in column 70.
      EXPECT_LE(s.text.size(), 66u) << s.text;
      EXPECT_FALSE(s.text.empty());
    }
    const std::string& first = item.stimulus.front().text;
    EXPECT_TRUE(first[0] >= 'A' && first[0] <= 'Z') << first;
    const std::string& last = item.stimulus.back().text;
    // Item 80 is a task and ends with a full stop. The others are questions, with a blank before
    // the question mark.
    std::string ending = row.item == 80 ? "." : " ?";
    // Must hold before the substr below: the sizes are unsigned, and a shorter text would make the
    // difference wrap around.
    ASSERT_GE(last.size(), ending.size());
    EXPECT_EQ(last.substr(last.size() - ending.size()), ending) << last;
  }
  const Item& seventyOne = itemByNumber(71);
  const Item& eighty = itemByNumber(80);
  // The blank at the end of this line is part of the text.
  EXPECT_EQ(seventyOne.stimulus[0].text, "Kolik kilometru uleti letadlo za sedm hodin,ma-li ");
  EXPECT_EQ(seventyOne.stimulus[1].text, "hodinovou rychlost 800 km ?");
  EXPECT_EQ(eighty.stimulus[0].text, "Napis tri devitky tak,aby davaly vyslednou cislici 11.Muzes");
  EXPECT_EQ(eighty.stimulus[1].text, "pouzit pouze zakladni matematicke operatory (+ - : *).");
}

TEST(ItemTables, AllTextsArePlainPrintableAscii) {
  for (const std::string& text : allTexts()) {
    for (char c : text) {
      // Goes through unsigned char so that a byte above 127 is reported as 128 to 255 and not as a
      // negative number. With one byte per character, the text sizes used as widths in the other
      // tests are also column counts.
      int code = static_cast<unsigned char>(c);
      EXPECT_TRUE(code >= 32 && code <= 126) << '"' << text << "\" has byte " << code;
    }
  }
}

// The steps only some items take, as fields of the tables, and how many
// lists each choice item shows.
TEST(ItemTables, StepsOfSingleItems) {
  // One row covers the items from from to to, both included. opensOnEntry is 0 where the table
  // names no entry to open on, and lists is 0 for typed items.
  struct Row {
    int from, to;
    bool stimulusOnIntro;
    int opensOnEntry;
    bool resetSelectionWhenCorrect;
    bool clearsProblemText;
    int lists;
  };
  const Row rows[] = {
      // clang-format off
      // from to  intro  opens reset  clears lists
      {1,  1,  true,  0,    false, false, 1},  // the word is on the intro screen
      {2,  10, false, 0,    false, false, 1},
      {11, 20, false, 0,    false, false, 0},
      {21, 21, false, 1,    false, false, 2},  // opens on entry 1
      {22, 24, false, 0,    true,  false, 2},  // a right answer resets the selection
      {25, 30, false, 0,    false, false, 2},
      {31, 60, false, 0,    false, false, 0},
      {61, 70, false, 0,    false, false, 1},
      {71, 79, false, 0,    false, true,  0},  // the problem text is blanked after
      {80, 80, false, 0,    false, false, 0},  // the last one stays
      // clang-format on
  };
  // Holds the first item not yet covered. Each row must begin exactly there, so a gap or an
  // overlap stops the test: after {2, 10} the next row has to begin at 11.
  int next = 1;
  for (const Row& row : rows) {
    ASSERT_EQ(row.from, next) << "the rows cover every item once";
    next = row.to + 1;
    for (int number = row.from; number <= row.to; ++number) {
      SCOPED_TRACE("item " + std::to_string(number));
      const Item& item = itemByNumber(number);
      EXPECT_EQ(item.stimulusOnIntro, row.stimulusOnIntro);
      EXPECT_EQ(item.opensOnEntry, row.opensOnEntry);
      EXPECT_EQ(item.resetSelectionWhenCorrect, row.resetSelectionWhenCorrect);
      EXPECT_EQ(item.clearsProblemText, row.clearsProblemText);
      EXPECT_EQ(item.lists(), row.lists);
    }
  }
  // 81 means that the last row ended at item 80, so no items are missing at the end.
  EXPECT_EQ(next, 81);
}

TEST(ItemTables, LookupByNumber) {
  // Mostly the numbers at the edges of groups, where a lookup that divides by ten would go wrong
  // by one.
  for (int number : {1, 10, 11, 40, 61, 80}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(itemByNumber(number).number, number);
  }
  // Numbers just outside the range must throw and not reach a neighbouring group or item.
  for (int number : {0, 81, -1}) {
    SCOPED_TRACE(number);
    EXPECT_THROW(itemByNumber(number), std::out_of_range);
  }
}

// One answer to one item: picks for the choice items, a typed text for the
// others.
struct Case {
  // A choice item fills picks and leaves typed empty, a typed item the other way round. The
  // wrong-shape test below breaks this on purpose. Picks count from 1.
  int item;
  std::vector<int> picks;
  std::string typed;
  bool right;
};
// Names for the two values, so that a row of the tables reads as a verdict.
constexpr bool right = true;
constexpr bool wrong = false;
Case pick(int item, int entry, bool ok) {
  return {item, {entry}, "", ok};
}
Case pair(int item, int first, int second, bool ok) {
  // The picks keep the order given, which lets the table try a pair both ways round.
  return {item, {first, second}, "", ok};
}
Case typed(int item, std::string text, bool ok) {
  return {item, {}, std::move(text), ok};
}

std::string describe(const Case& a) {
  std::string d = "item " + std::to_string(a.item) + " answer ";
  // Picks win over the text: item 21 with picks 1 and 4 gives "item 21 answer 1,4", and a text
  // given along with picks is not shown.
  if (a.picks.empty()) return d + '"' + a.typed + '"';
  for (size_t i = 0; i < a.picks.size(); ++i) d += (i ? "," : "") + std::to_string(a.picks[i]);
  return d;
}

const std::vector<Case>& answers() {
  // Built on the first call and then shared by the tests that use it, so none may change it. Near
  // misses pin the edges of a rule: 800 and 802 are right for item 79 but 801 is not, so the keys
  // are two values and not a range. Item 80 takes three signs for division but no blanks. New
  // items need a right and a wrong row, which a test below demands.
  static const std::vector<Case> table = {
      // clang-format off
      // Group 1: synonyms.
      pick(1, 3, right), pick(1, 2, wrong),
      pick(2, 1, right), pick(2, 2, wrong),
      pick(3, 2, right), pick(3, 1, wrong),
      pick(4, 4, right), pick(4, 5, wrong),
      pick(5, 2, right), pick(5, 1, wrong),
      pick(6, 5, right), pick(6, 4, wrong),
      pick(7, 3, right), pick(7, 2, wrong),
      pick(8, 5, right), pick(8, 3, wrong),
      pick(9, 2, right), pick(9, 5, wrong),
      pick(10, 5, right), pick(10, 1, wrong),
      // Group 2: number series.
      typed(11, "9", right), typed(11, "9.0", right), typed(11, "8", wrong), typed(11, "", wrong),
      typed(12, "7", right), typed(12, "6", wrong),
      typed(13, "15", right), typed(13, "14", wrong),
      typed(14, "18", right), typed(14, "9", wrong),
      typed(15, "32", right), typed(15, "24", wrong),
      typed(16, "12", right), typed(16, "13", wrong),
      typed(17, "1", right), typed(17, "0", wrong),
      typed(18, "25", right), typed(18, "24", wrong),
      typed(19, "18", right), typed(19, "14", wrong),
      typed(20, "38", right), typed(20, "37", wrong),
      // Group 3: swapped words, both orders; the same entry twice never.
      pair(21, 1, 4, right), pair(21, 4, 1, right), pair(21, 1, 1, wrong), pair(21, 4, 4, wrong),
      pair(21, 1, 2, wrong),
      pair(22, 2, 3, right), pair(22, 3, 2, right), pair(22, 2, 4, wrong), pair(22, 1, 1, wrong),
      pair(23, 2, 5, right), pair(23, 5, 2, right), pair(23, 2, 2, wrong), pair(23, 2, 4, wrong),
      pair(24, 2, 5, right), pair(24, 5, 2, right), pair(24, 5, 5, wrong), pair(24, 3, 5, wrong),
      pair(25, 1, 5, right), pair(25, 5, 1, right), pair(25, 1, 1, wrong), pair(25, 1, 6, wrong),
      pair(26, 1, 4, right), pair(26, 4, 1, right), pair(26, 4, 4, wrong), pair(26, 1, 3, wrong),
      pair(27, 1, 4, right), pair(27, 4, 1, right), pair(27, 1, 1, wrong), pair(27, 4, 5, wrong),
      pair(28, 1, 4, right), pair(28, 4, 1, right), pair(28, 4, 4, wrong), pair(28, 1, 7, wrong),
      pair(29, 1, 4, right), pair(29, 4, 1, right), pair(29, 1, 1, wrong), pair(29, 2, 4, wrong),
      pair(30, 1, 5, right), pair(30, 5, 1, right), pair(30, 5, 5, wrong), pair(30, 1, 4, wrong),
      // Group 4: number pairs.
      typed(31, "3", right), typed(31, "1", wrong),
      typed(32, "1", right), typed(32, "2", wrong),
      typed(33, "14", right), typed(33, "10", wrong),
      typed(34, "16", right), typed(34, "12", wrong),
      typed(35, "6", right), typed(35, "18", wrong),
      typed(36, "9", right), typed(36, "3", wrong),
      typed(37, "36", right), typed(37, "12", wrong),
      typed(38, "-1", right), typed(38, "1", wrong),
      typed(39, "6", right), typed(39, "3", wrong),
      typed(40, "16", right), typed(40, "12", wrong),
      // Group 5: the one letter, either case, nothing else.
      typed(41, "d", right), typed(41, "D", right), typed(41, "dd", wrong), typed(41, " d", wrong),
      typed(41, "d ", wrong), typed(41, "e", wrong),
      typed(42, "a", right), typed(42, "A", right), typed(42, "B", wrong),
      typed(43, "a", right), typed(43, "A", right), typed(43, "G", wrong),
      typed(44, "j", right), typed(44, "J", right), typed(44, "I", wrong),
      typed(45, "a", right), typed(45, "A", right), typed(45, "Y", wrong),
      typed(46, "g", right), typed(46, "G", right), typed(46, "I", wrong),
      typed(47, "k", right), typed(47, "K", right), typed(47, "H", wrong),
      typed(48, "i", right), typed(48, "I", right), typed(48, "D", wrong),
      typed(49, "q", right), typed(49, "Q", right), typed(49, "O", wrong),
      typed(50, "o", right), typed(50, "O", right), typed(50, "M", wrong),
      // Group 6: any letter case, the whole text.
      typed(51, "svetlo", right), typed(51, "Jas", right), typed(51, "svetla", wrong),
      typed(52, "kvetina", right), typed(52, "ROSTLINA", right), typed(52, "ptak", wrong),
      typed(53, "Teplomer", right), typed(53, "teplomery", wrong),
      typed(54, "konstrukter", right), typed(54, "Strojni Konstrukter", right),
      typed(54, "strojni  konstrukter", wrong), typed(54, "konstrukter ", wrong),
      typed(55, "list", right), typed(55, "LiSt", right), typed(55, "stranka", right),
      typed(55, "STRANA", right), typed(55, "listy", wrong),
      typed(56, "clen", right), typed(56, " clen", wrong),
      typed(57, "motor", right), typed(57, "benzin", wrong),
      typed(58, "hazard", right), typed(58, "odvaha", wrong),
      typed(59, "energie", right), typed(59, "energii", wrong),
      typed(60, "deprese", right), typed(60, "smutek", wrong),
      // Group 7: proverbs.
      pick(61, 7, right), pick(61, 6, wrong),
      pick(62, 3, right), pick(62, 1, wrong),
      pick(63, 10, right), pick(63, 9, wrong),
      pick(64, 1, right), pick(64, 2, wrong),
      pick(65, 8, right), pick(65, 7, wrong),
      pick(66, 2, right), pick(66, 3, wrong),
      pick(67, 4, right), pick(67, 5, wrong),
      pick(68, 9, right), pick(68, 10, wrong),
      pick(69, 6, right), pick(69, 5, wrong),
      pick(70, 5, right), pick(70, 4, wrong),
      // Group 8: word problems; the point is the decimal separator.
      typed(71, "5600", right), typed(71, "560", wrong),
      typed(72, "11", right), typed(72, "10", wrong),
      typed(73, "36", right), typed(73, "18", wrong),
      typed(74, "8", right), typed(74, "80", wrong),
      typed(75, "960", right), typed(75, "360", wrong),
      typed(76, "2.5", right), typed(76, "2.50", right), typed(76, "2,5", wrong),
      typed(77, "1", right), typed(77, "7", wrong),
      typed(78, "180", right), typed(78, "150", wrong),
      typed(79, "800", right), typed(79, "802", right), typed(79, "801", wrong),
      typed(80, "99/9", right), typed(80, "99:9", right), typed(80, "99\\9", right),
      typed(80, " 99/9", wrong), typed(80, "99 /9", wrong), typed(80, "99: 9", wrong),
      typed(80, "99\\9 ", wrong), typed(80, "11", wrong),
      // clang-format on
  };
  return table;
}

TEST(ItemJudging, RightAnswersScoreAndNearMissesDoNot) {
  for (const Case& c : answers()) {
    SCOPED_TRACE(describe(c));
    const Item& item = itemByNumber(c.item);
    // Makes sure that the answer has the shape the item asks for, so that a wrong verdict comes
    // from its content. Typed items have 0 lists and need empty picks.
    ASSERT_EQ(c.picks.size(), size_t(item.lists()));
    EXPECT_EQ(isRight(item.rule, Answer{c.picks, c.typed}), c.right);
  }
}

// A word typed with its Czech letters is the word: the field shows a
// letter the screen lacks without its mark (ě as e), the screen's own
// letters with marks (é, á) stay, and judging takes their marks off. A
// letter with no base letter (ß, æ) stays what it is, and wrong.
TEST(ItemJudging, LettersWithMarksAreJudgedAsTheLettersWithout) {
  // upperCase leaves bytes above 127 alone, so ignoring letter case is not enough for these rows.
  // \x82 and \x90 must both come down to the same letter as a plain e. A hex escape runs on
  // through any hex digits, so the letter after it must not be a to f; those used here are
  // followed by other letters or by the end of the text.
  const Case cases[] = {
      // clang-format off
      typed(51, "svetlo", right),             // světlo as the field shows it
      typed(54, "konstrukt\x82r", right),     // konstruktér
      typed(54, "KONSTRUKT\x90R", right),     // KONSTRUKTÉR
      typed(55, "str\xA0nka", right),         // stránka
      typed(56, "\x87len", right),            // çlen: ç is a c with a mark
      typed(57, "m\x93tor", right),           // ô
      typed(42, "\x84", right),               // ä
      typed(42, "\x8E", right),               // Ä
      typed(42, "\x91", wrong),               // æ has no base letter
      typed(52, "ro\xE1tlina", wrong),        // ß is no s
      typed(41, "\x82", wrong),               // é is an e, not a d
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(isRight(itemByNumber(c.item).rule, Answer{c.picks, c.typed}), c.right);
  }
}

// An answer of another shape than the rule asks for is never right, even
// when it holds the key.
TEST(ItemJudging, AnswersOfTheWrongShapeAreWrong) {
  // Both parts of an answer count. Item 11 with the right text "9" is still wrong once a pick
  // comes with it, and item 1 is wrong with its key 3 picked twice.
  const Case cases[] = {
      // clang-format off
      {1,  {3, 3},    "",       wrong},  // two picks for one list
      {1,  {},        "3",      wrong},  // the key typed
      {21, {1},       "",       wrong},  // one pick of a pair
      {21, {1, 4, 4}, "",       wrong},
      {11, {9},       "",       wrong},  // a pick for a typed item
      {11, {9},       "9",      wrong},
      {41, {4},       "d",      wrong},
      {51, {1},       "svetlo", wrong},
      // clang-format on
  };
  for (const Case& c : cases) {
    // describe leaves out the text when there are picks, so the two rows of item 11 show the same
    // trace.
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(isRight(itemByNumber(c.item).rule, Answer{c.picks, c.typed}), c.right);
  }
}

TEST(ItemJudging, TheTableCoversEveryItemBothWays) {
  std::set<int> rightFor, wrongFor;
  // The condition picks one of the two sets itself, not a copy, and the insert goes into that set.
  for (const Case& c : answers()) (c.right ? rightFor : wrongFor).insert(c.item);
  // Goes by item number and not by the table, so an item without any row is found as well.
  for (int number = 1; number <= 80; ++number) {
    SCOPED_TRACE("item " + std::to_string(number));
    EXPECT_TRUE(rightFor.count(number));
    EXPECT_TRUE(wrongFor.count(number));
  }
}

// Enter in every list (each opening on entry 1) and every field left empty.
TEST(ItemJudging, EnterEverywhereScoresOnlyItems2And64) {
  // Items 2 and 64 are the choice items with key 1. Pairs answered with 1 and 1 cannot score
  // because their two keys differ. The vector of picks is built with parentheses, which gives as
  // many ones as there are lists; braces would make a vector of two numbers.
  std::vector<int> scored;
  for (const ItemGroup& group : itemGroups())
    for (const Item& item : group.items) {
      // Each list shown answered with entry 1; the text empty.
      Answer enter{std::vector<int>(size_t(item.lists()), 1), ""};
      if (isRight(item.rule, enter)) scored.push_back(item.number);
    }
  // Items are visited in order, so the scored numbers come out sorted. Changing a key to or from
  // entry 1 changes this list.
  EXPECT_EQ(scored, (std::vector<int>{2, 64}));
}

}  // namespace
}  // namespace dozovu
