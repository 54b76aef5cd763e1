#include "run/evaluation.h"

#include "run/credit.h"
#include "widgets/frames.h"

namespace dozovu {

const std::vector<RatingBand>& Evaluation::bands() {
  static const std::vector<RatingBand> kBands = {
      {0,
       5,
       {"Extremne nizky inteligencni kvocient (mene nez 62).Takovy",
        "inteligencni kvocient ma jen 2,2 %  populace."}},
      {6,
       10,
       {"Inteligencni kvocient velmi nizky (63-78).Tento inteligencni",
        "kvocient ma 6,7 %  populace."}},
      {11,
       15,
       {"Nizky inteligencni kvocient (79-90).Takovy inteligencni", "kvocient ma 16,1 % populace."}},
      {16,
       25,
       {"Prumerny inteligencni kvocient (91-109).Je to nejcastejsi",
        "hodnota IQ.Tuto hodnotu IQ ma 50 %  populace."}},
      {26,
       35,
       {"Vysoky inteligencni kvocient (110-117).Takovy inteligencni",
        "kvocient ma 16,1 %  populace."}},
      {36,
       60,
       {"Velmi vysoka inteligence (118-126).", "S timto IQ zije na Zemi asi 6,7 %  populace."}},
      // 70 sits between the "below 70" and "above 70" tests; it belongs here.
      {61,
       70,
       {"Inteligence extremne vysoka (127-134).S takovym inteligencnim",
        "kvocientem zije na Zemi asi 2,2 %  populace."}},
      {71,
       80,
       {"Inteligencni kvocient mas pres 135.Toto je extremne vysoka",
        "inteligence,hranici temer s genialitou.Takto vysoky kvocient",
        "ma necele 1 %  populace."}},
  };
  return kBands;
}

const RatingBand& Evaluation::bandFor(int score) {
  for (const RatingBand& b : bands()) {
    if (score <= b.highest) return b;
  }
  return bands().back();
}

void Evaluation::run() {
  TextConsole& con = ctx_.console;
  const int score = ctx_.state.score;
  con.clearScreen();
  ctx_.clock.stopTick();
  if (ctx_.observer) ctx_.observer->testStopped(false);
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

  ctx_.clock.beep(5);

  int row = 15;
  for (std::string_view line : bandFor(score).lines) ctx_.writeLineAt(row++, 5, line);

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
  con.waitForKey();
  ctx_.clock.waitSeconds(5);
  con.endProgram();
}

}  // namespace dozovu
