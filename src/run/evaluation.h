#pragma once
// The end of every test: score, percentage, the rating band, the wait for the
// space bar, the farewell screen and the orderly end.
#include <string_view>
#include <vector>

#include "widgets/context.h"

namespace dozovu {

struct RatingBand {
  int lowest;
  int highest;
  std::vector<std::string_view> lines;  // at column 5 from row 15
};

class Evaluation {
 public:
  explicit Evaluation(Context& ctx) : ctx_(ctx) {}

  [[noreturn]] void run();
  [[noreturn]] void showFarewell();

  // The band for a score 0..80 (70 belongs to band 7).
  static const RatingBand& bandFor(int score);
  static const std::vector<RatingBand>& bands();
  // The score as a percentage of the 80 items.
  static double percentage(int score) { return score * 100.0 / 80.0; }

 private:
  Context& ctx_;
};

}  // namespace dozovu
