/*
 * Holds the eight score bands in one table and finds a score's band by scanning it in order
 * against the upper bounds alone.
 */
#include "items/rating.h"

namespace dozovu {

const std::vector<RatingBand>& ratingBands() {
  // Built on the first call and kept until the program ends, so references into it stay valid.
  static const std::vector<RatingBand> kBands = {
      {1,
       0,
       5,
       {"Extremne nizky inteligencni kvocient (mene nez 62).Takovy",
        "inteligencni kvocient ma jen 2,2 %  populace."}},
      {2,
       6,
       10,
       {"Inteligencni kvocient velmi nizky (63-78).Tento inteligencni",
        "kvocient ma 6,7 %  populace."}},
      {3,
       11,
       15,
       {"Nizky inteligencni kvocient (79-90).Takovy inteligencni", "kvocient ma 16,1 % populace."}},
      {4,
       16,
       25,
       {"Prumerny inteligencni kvocient (91-109).Je to nejcastejsi",
        "hodnota IQ.Tuto hodnotu IQ ma 50 %  populace."}},
      {5,
       26,
       35,
       {"Vysoky inteligencni kvocient (110-117).Takovy inteligencni",
        "kvocient ma 16,1 %  populace."}},
      {6,
       36,
       60,
       {"Velmi vysoka inteligence (118-126).", "S timto IQ zije na Zemi asi 6,7 %  populace."}},
      // 70 sits between the "below 70" and "above 70" tests; it belongs here.
      {7,
       61,
       70,
       {"Inteligence extremne vysoka (127-134).S takovym inteligencnim",
        "kvocientem zije na Zemi asi 2,2 %  populace."}},
      {8,
       71,
       80,
       {"Inteligencni kvocient mas pres 135.Toto je extremne vysoka",
        "inteligence,hranici temer s genialitou.Takto vysoky kvocient",
        "ma necele 1 %  populace."}},
  };
  return kBands;
}

const RatingBand& bandFor(int score) {
  // The first upper bound that reaches the score wins, so the bands must stay in ascending order:
  // 70 stops at band 7, 71 goes on to band 8. A negative score gets band 1.
  for (const RatingBand& b : ratingBands()) {
    if (score <= b.highest) return b;
  }
  // Only a score above 80 gets here.
  return ratingBands().back();
}

}  // namespace dozovu
