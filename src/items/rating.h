#pragma once
// How a score is rated: the eight bands with their texts, and the score as
// a percentage of the 80 items.
#include <string_view>
#include <vector>

namespace dozovu {

struct RatingBand {
  int number;  // 1..8
  int lowest;
  int highest;
  std::vector<std::string_view> lines;  // at column 5 from row 15
};

// The eight bands, in order.
const std::vector<RatingBand>& ratingBands();
// The band for a score 0..80 (70 belongs to band 7).
const RatingBand& bandFor(int score);
// The score as a percentage of the 80 items.
constexpr double percentage(int score) {
  return score * 100.0 / 80.0;
}

}  // namespace dozovu
