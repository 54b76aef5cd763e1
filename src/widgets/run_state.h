#pragma once
// TestState: the values shared for the whole run: the score, the last list's
// pick, the busy flag and the countdown.

namespace dozovu {

struct TestState {
  int score = 0;      // correct answers, 0..80
  int selection = 0;  // last list's pick (1-based); first entry of the next list, 0 = 1
  int busy = 0;       // 1 while a frame is drawn: the countdown then only counts
  int minutesLeft = 39;
  int secondsLeft = 59;
};

}  // namespace dozovu
