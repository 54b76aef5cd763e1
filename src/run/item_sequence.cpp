/*
 * Walks the item groups in table order, drawing each group's intro and then showing, answering and
 * judging its items one by one. An answer travels as a value from collectAnswer() to judge(),
 * while the score and the list selection live in the shared state and carry over from item to
 * item. Safe points lie between the drawing steps.
 */
#include "run/item_sequence.h"

#include <string>

#include "widgets/answer_field.h"
#include "widgets/choice_list.h"
#include "widgets/frames.h"

namespace dozovu {

void ItemSequence::run() {
  for (const ItemGroup& group : itemGroups()) {
    showIntro(group);
    for (const Item& item : group.items) runItem(group, item);
    ctx_.clock.waitSeconds(2);
  }
}

void ItemSequence::showIntro(const ItemGroup& group) {
  ctx_.console.clearScreen();
  ctx_.clock.safePoint();
  drawScreenFrame(ctx_);
  showTexts(group.introLines);
  // A stimulus marked for the intro is drawn once here and stays up for its item; runItem() then
  // leaves it out.
  for (const Item& item : group.items) {
    if (item.stimulusOnIntro) showTexts(item.stimulus);
  }
  ctx_.writeLineAt(23, 10, group.prompt);
  if (listener_) listener_->screenShown(Shown::kIntro, &group);
}

void ItemSequence::showTexts(const std::vector<ScreenText>& texts) {
  for (const ScreenText& t : texts) {
    ctx_.console.placeCursor(t.row, t.column);
    ctx_.console.writeText(t.text);
    if (t.lineEnd) ctx_.console.endLine();
    ctx_.clock.safePoint();
  }
}

void ItemSequence::runItem(const ItemGroup& group, const Item& item) {
  ctx_.writeLineAt(1, 60, "Otazka cislo: " + std::to_string(item.number));
  if (!item.stimulusOnIntro) showTexts(item.stimulus);
  // Blanks are written after the stimulus, so they can wipe parts of what is already on the
  // screen.
  for (const BlankRun& b : item.blanks) {
    ctx_.writeLineAt(b.row, b.column, std::string(static_cast<std::size_t>(b.count), ' '));
  }
  if (listener_) listener_->itemShown(item);
  Answer answer = collectAnswer(group, item);
  judge(item, answer);
  ctx_.clock.safePoint();
  if (item.clearsProblemText) clearProblemText(ctx_);
}

Answer ItemSequence::collectAnswer(const ItemGroup& group, const Item& item) {
  Answer answer;
  if (item.isChoice()) {
    ChoiceList list(ctx_);
    // Zero means no opening entry of its own: the selection stays as the items before left it.
    if (item.opensOnEntry != 0) ctx_.state.selection = item.opensOnEntry;
    // The second list of a two-pick item opens on the first pick, which the
    // selection still holds.
    for (int i = 0; i < item.lists(); ++i) {
      list.choose(group.listLeft, group.listTop, group.listWidth, group.entriesOf(item));
      // The pick is copied out at once, because the next list overwrites the selection.
      answer.picks.push_back(ctx_.state.selection);
    }
    return answer;
  }
  switch (item.answerBox) {
    case AnswerBox::kSeries:
      drawSeriesAnswerBox(ctx_);
      break;
    case AnswerBox::kLetter:
      drawLetterAnswerBox(ctx_);
      break;
    case AnswerBox::kProblem:
      drawProblemAnswerBox(ctx_);
      break;
    case AnswerBox::kNone:
      break;
  }
  AnswerField field(ctx_);
  answer.typed = field.readAnswer(item.fieldRow, item.fieldColumn);
  answer.keyed = field.keyed();
  return answer;
}

// Every answer is judged here and only here, with the item, the answer as
// given and the verdict at hand.
void ItemSequence::judge(const Item& item, const Answer& answer) {
  bool right = isRight(item.rule, answer);
  // Listeners hear the verdict before the score rises: for a first right answer they still find a
  // score of 0.
  if (listener_) listener_->itemJudged(item, answer, right);
  if (right) {
    ++ctx_.state.score;
    if (item.resetSelectionWhenCorrect) ctx_.state.selection = 0;
  }
}

}  // namespace dozovu
