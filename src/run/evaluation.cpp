/*
 * Closes a test on the screen. The score is read once, the tick is stopped, and the result and its
 * rating band are drawn before the wait for the space bar. Control does not come back: run()
 * passes to showFarewell(), which ends the program after a key and five more seconds.
 */
#include "run/evaluation.h"

#include "items/rating.h"
#include "run/credit.h"
#include "widgets/frames.h"

namespace dozovu {

void Evaluation::run() {
  TextConsole& con = ctx_.console;
  const int score = ctx_.state.score;
  con.clearScreen();
  ctx_.clock.stopTick();
  if (listener_) listener_->testStopped(false);
  drawScreenFrame(ctx_);
  ctx_.writeLineAt(23, 10, " Po precteni stlacte mezeru ");
  ctx_.writeLineAt(5, 30, "HODNOCENI  DO-ZOVUU");
  ctx_.writeLineAt(6, 30, "-------------------");

  con.placeCursor(10, 5);
  con.writeText("Na odpovedi jste spravne odpovedel(a) :");
  con.writeNumber(score);
  con.endLine();

  con.placeCursor(11, 5);
  con.writeText("                                to je :");
  con.writeNumber(percentage(score));
  con.writeText(" %");
  con.endLine();
  if (listener_) listener_->resultShown(score);

  ctx_.clock.beep(5);

  int row = 15;
  // The band's lines go one to a row from row 15, so a third line lands on row 17.
  for (std::string_view line : bandFor(score).lines) ctx_.writeLineAt(row++, 5, line);
  if (listener_) {
    listener_->screenShown(Shown::kRating, nullptr);
    listener_->ratingShown(score);
  }

  // Other keys are taken and dropped here, so a stray Enter does not skip the rating.
  while (con.takeNextKey() != Key::kSpace) {
  }
  showFarewell();
}

void Evaluation::showFarewell() {
  TextConsole& con = ctx_.console;
  con.clearScreen();
  drawScreenFrame(ctx_);
  ctx_.writeLineAt(10, 10, "Mnoho uspechu pri dalsi spolupraci preje");
  ctx_.writeLineAt(12, 20, kCreditText);
  if (listener_) listener_->screenShown(Shown::kFarewell, nullptr);
  con.waitForKey();
  ctx_.clock.waitSeconds(5);
  con.endProgram();
}

}  // namespace dozovu
