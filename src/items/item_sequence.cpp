/*
 * Runs the test group by group: intro screen, then each item's texts, its answer and the verdict,
 * then a pause. Choice answers travel through ctx_.state.selection, which also carries a pick from
 * one list to the next, so the order of writes to it matters. Each verdict passes through told on
 * its way back to runItem, which keeps the score.
 */
#include "items/item_sequence.h"

#include <string>

#include "widgets/answer_field.h"
#include "widgets/choice_list.h"
#include "widgets/frames.h"

namespace dozovu {
namespace {

constexpr std::string_view kFirstWord = "RYCHLE";  // item 1's word, on the group 1 intro

}  // namespace

void ItemSequence::run() {
  // A copy, because showIntro fills in group 7's sharedEntries and the tables are const.
  std::vector<ItemGroup> groups = itemGroups();
  for (ItemGroup& group : groups) {
    showIntro(group);
    for (const Item& item : group.items) runItem(group, item);
    ctx_.clock.waitSeconds(2);
  }
}

void ItemSequence::showIntro(ItemGroup& group) {
  ctx_.console.clearScreen();
  ctx_.clock.safePoint();
  drawScreenFrame(ctx_);
  for (const ScreenText& line : group.introLines) ctx_.writeLineAt(line.row, line.column, line.text);
  if (group.number == 1) ctx_.writeLineAt(10, 10, kFirstWord);
  ctx_.writeLineAt(23, 10, group.prompt);
  // Must be set before the group's items run, since they have no entries of their own.
  if (group.number == 7) group.sharedEntries = proverbEntries();
}

void ItemSequence::runItem(const ItemGroup& group, const Item& item) {
  ctx_.writeLineAt(1, 60, "Otazka cislo: " + std::to_string(item.number));
  for (const ScreenText& t : item.stimulus) {
    ctx_.console.placeCursor(t.row, t.column);
    ctx_.console.writeText(t.text);
    if (t.lineEnd) ctx_.console.endLine();
    ctx_.clock.safePoint();
  }
  for (const BlankRun& b : item.blanks) {
    // Blanked before the answer is collected, so the rest of a longer list is gone when the next
    // one is drawn.
    ctx_.writeLineAt(b.row, b.column, std::string(static_cast<std::size_t>(b.count), ' '));
  }

  bool correct = collectAndJudge(group, item);
  if (correct) {
    ++ctx_.state.score;
    // After a wrong answer the last pick stays and carries over to the next list.
    if (item.resetSelectionWhenCorrect) ctx_.state.selection = 0;
  }
  ctx_.clock.safePoint();
  // Item 80 is left out, so the last problem stays on the screen.
  if (item.number >= 71 && item.number <= 79) clearProblemText(ctx_);
}

bool ItemSequence::collectAndJudge(const ItemGroup& group, const Item& item) {
  if (item.isChoice()) {
    const auto& entries = item.entries.empty() ? group.sharedEntries : item.entries;
    ChoiceList list(ctx_);
    // Set before choose, so that this list does not take over a pick left by an earlier one.
    if (item.number == 21) ctx_.state.selection = 1;
    list.choose(group.listLeft, group.listTop, group.listWidth, entries);
    // Copied out at once, because a second choose puts its pick in the same place.
    int first = ctx_.state.selection;
    if (item.rule.kind == RuleKind::pickIndex) {
      return told(group, item, picked(entries, {first}), item.rule.judgePicks(first));
    }
    list.choose(group.listLeft, group.listTop, group.listWidth, entries);
    int second = ctx_.state.selection;
    return told(group, item, picked(entries, {first, second}), item.rule.judgePicks(first, second));
  }
  switch (item.answerBox) {
    case AnswerBox::series:
      drawSeriesAnswerBox(ctx_);
      break;
    case AnswerBox::letter:
      drawLetterAnswerBox(ctx_);
      break;
    case AnswerBox::problem:
      drawProblemAnswerBox(ctx_);
      break;
    case AnswerBox::none:
      break;
  }
  std::string typed = AnswerField(ctx_).readAnswer(item.fieldRow, item.fieldColumn);
  return told(group, item, GivenAnswer{{}, {}, typed}, item.rule.judgeText(typed));
}

// The run's record, when one is kept, hears of each judged answer.
bool ItemSequence::told(const ItemGroup& group, const Item& item, const GivenAnswer& answer,
                        bool correct) {
  // Runs before runItem raises the score, so the score does not yet count this answer.
  if (ctx_.observer) ctx_.observer->itemJudged(item.number, group.number, answer, correct);
  return correct;
}

GivenAnswer ItemSequence::picked(const std::vector<std::string>& entries, std::vector<int> picks) {
  GivenAnswer answer;
  for (int p : picks) {
    // Picks count from 1: pick 3 takes entries[2]. A pick outside the list gives an empty text,
    // which keeps pickTexts in step with picks.
    bool listed = p >= 1 && p <= static_cast<int>(entries.size());
    answer.pickTexts.push_back(listed ? entries[static_cast<std::size_t>(p - 1)] : std::string());
  }
  answer.picks = std::move(picks);
  return answer;
}

}  // namespace dozovu
