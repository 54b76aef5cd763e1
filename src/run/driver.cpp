/*
 * Leads one run from the title through the menu and instructions to the timed items and the
 * evaluation. The screens share ctx_.state, which run() resets first. Items end either by
 * returning or by TimeUp thrown from the tick, and both ways meet in runTimed() before the
 * evaluation.
 */
#include "run/driver.h"

#include "run/credit.h"
#include "run/evaluation.h"
#include "run/item_sequence.h"
#include "widgets/choice_list.h"
#include "widgets/frames.h"

namespace dozovu {

void TestRun::run() {
  ctx_.state = TestState{};
  ctx_.console.clearScreen();
  if (!ctx_.console.isMonochrome()) showTitle(kTitleText, kCreditText);
  // 2 is the second entry, "Konec programu". quitFromMenu() relies on endProgram() not returning;
  // otherwise the instructions would follow.
  if (runStartMenu() == 2) quitFromMenu();
  showInstructions();
  ctx_.console.clearScreen();
  Countdown countdown(ctx_, listener_);
  // Armed only after the instructions, so reading them costs no test time. The handler holds
  // `countdown` by reference, so no tick may fire once run() has returned.
  ctx_.clock.armTick(1, [&countdown] { countdown.onTick(); });
  if (listener_) listener_->testStarted();
  runTimed(countdown, [this] { ItemSequence(ctx_, listener_).run(); });
}

void TestRun::runTimed(Countdown& countdown, const std::function<void()>& items) {
  try {
    items();
  } catch (const TimeUp&) {
    // The sequence, with whatever widget or wait was active in it, is left
    // for good; the item in progress is not judged.
    countdown.showTimeOut();
  }
  // Reached after a full pass and after a time-out alike; any other exception skips it.
  Evaluation(ctx_, listener_).run();
}

void TestRun::showTitle(std::string_view titleText, std::string_view creditText) {
  TextConsole& con = ctx_.console;
  con.setWidth(40);
  // A diagonal of eleven titles: row and column 5 in colour 1, down to row and column 15 in colour
  // 11.
  for (int i = 5; i <= 15; ++i) {
    con.setForeground(i - 4);
    con.placeCursor(i, i);
    con.writeText(titleText);
    con.endLine();
  }
  con.placeCursor(25, 5);
  con.writeText(creditText);
  con.endLine();
  if (listener_) listener_->screenShown(Shown::kTitle, nullptr);
  con.takeNextKey();
  // Back to 80 columns, which the later screens need: the instruction lines are wider than 40.
  con.setWidth(80);
  con.clearScreen();
}

int TestRun::runStartMenu() {
  if (listener_) listener_->screenShown(Shown::kMenu, nullptr);
  ChoiceList(ctx_).choose(30, 10, 20, {"   Start programu   ", "   Konec programu   "});
  return ctx_.state.selection;
}

void TestRun::quitFromMenu() {
  TextConsole& con = ctx_.console;
  con.clearScreen();
  con.placeCursor(10, 10);
  con.writeText("Dekuji a tesim se na dalsi spolupraci");
  con.endLine();
  if (listener_) listener_->screenShown(Shown::kGoodbye, nullptr);
  con.waitForKey();
  con.endProgram();
}

void TestRun::showInstructions() {
  TextConsole& con = ctx_.console;
  con.clearScreen();
  drawScreenFrame(ctx_);
  struct Line {
    int row;
    int column;
    std::string_view text;
  };
  static constexpr Line kLines[] = {
      {23, 10, " Po precteni stlacte ENTER "},
      {4, 30, "DO-ZOVU"},
      {5, 30, "-------"},
      {10, 4, "DO-ZOVU obsahuje 80 otazek."},
      {11, 4, "Na zodpovezeni techto 80 otazek mate pouze 40 minut,"},
      {12, 4, "to je zhruba pul minuty na jednu otazku."},
      {13, 4, "Pokud pri prubehu testu potrebujete program zastavit,"},
      {14, 4, "stlacte klavesu PAUSE."},
  };
  for (const Line& l : kLines) ctx_.writeLineAt(l.row, l.column, l.text);
  if (listener_) listener_->screenShown(Shown::kInstructions, nullptr);
  con.takeNextKey();
}

}  // namespace dozovu
