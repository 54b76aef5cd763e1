/*
 * Keeps the test's time: each tick counts a second down, and the last one leaves the main flow by
 * throwing TimeUp.
 */
#include "run/countdown.h"

#include "widgets/frames.h"

namespace dozovu {

void Countdown::onTick() {
  TestState& s = ctx_.state;
  // `busy` holds back only the display; the time still runs.
  if (s.busy != 1) {
    TextConsole& con = ctx_.console;
    con.setColors(7, 0);
    con.placeCursor(1, 5);
    con.writeText("Zbyva casu: ");
    con.writeNumber(s.minutesLeft);
    con.writeText(" : ");
    con.writeNumber(s.secondsLeft);
    con.endLine();
    if (listener_) listener_->countdownShown(s.minutesLeft, s.secondsLeft);
  }
  // Second 0 is never shown: 5:01 is followed by 4:59.
  if (--s.secondsLeft == 0) {
    --s.minutesLeft;
    s.secondsLeft = 59;
  }
  // Ends the test on reaching 0:02, so 0:03 is the last time shown.
  if (s.minutesLeft <= 0 && s.secondsLeft < 3) timeUp();
}

void Countdown::timeUp() {
  // Stopped before the throw, so that no tick fires during the time-out screen.
  ctx_.clock.stopTick();
  if (listener_) listener_->testStopped(true);
  throw TimeUp{};
}

void Countdown::showTimeOut() {
  ctx_.console.clearScreen();
  drawScreenFrame(ctx_);
  ctx_.writeLineAt(10, 30, "Nestihl jsi to.");
  if (listener_) {
    listener_->screenShown(Shown::kTimeOut, nullptr);
    listener_->resultShown(ctx_.state.score);
  }
  ctx_.clock.beep(3);
  ctx_.clock.waitSeconds(5);
  ctx_.console.clearScreen();
}

}  // namespace dozovu
