#pragma once
// Classical item analysis over the runs of a record that ended as a test
// (finished or time-out) and are whole in it. An item a run did not reach
// counts as not right, as it does in the score.
//
// Counts and sums are kept as integers, so that they are exact, and every
// variance and covariance is formed from them exactly before the one
// division: no cancellation, however many runs. Undefined values (fewer than
// two runs, no spread) are empty.
//   difficulty      p = right / runs
//   correlation     Pearson's r of the item (0/1) with the score without
//                   that item (the corrected item-total correlation)
//   mean, sd        of the score; sd with n - 1
//   KR-20           k/(k-1) * (1 - sum p(1-p) / variance), the variance
//                   with n (so that it equals Cronbach's alpha)
//   SEM             sd * sqrt(1 - KR-20)
//   median seconds  over the runs that reached the item, of the seconds
//                   rounded to 0.1 s
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/run_store.h"

namespace dozovu::report {

struct Exclusion {
  std::string code;   // "incomplete", "conflict", "no-end", "mismatch" or the ending's
  std::string label;  // Czech
  std::uint64_t runs = 0;
};

struct ItemFigures {
  int item = 0;
  int group = 0;
  std::uint64_t reached = 0;
  std::uint64_t right = 0;
  std::optional<double> difficulty;
  std::optional<double> correlation;
  std::optional<double> medianSeconds;
};

struct ScaleFigures {
  std::uint64_t runs = 0;
  std::optional<double> mean;
  std::optional<double> sd;
  std::optional<double> kr20;
  std::optional<double> sem;
};

struct Statistics {
  std::uint64_t used = 0;
  std::vector<Exclusion> leftOut;  // in a fixed order, only reasons that occur
  std::array<ItemFigures, 80> items;
  std::array<ScaleFigures, 8> groups;
  ScaleFigures test;
  std::array<std::uint64_t, 81> scores{};  // runs per score
};

class ItemStatistics {
 public:
  ItemStatistics();
  ~ItemStatistics();
  ItemStatistics(const ItemStatistics&) = delete;
  ItemStatistics& operator=(const ItemStatistics&) = delete;

  // Marks the runs used (RunSummary::inStatistics); with `only`, just that
  // run is looked at, and runs out of the view (outOfView) never. After the
  // first pass.
  void choose(RunStore& store, const RunSummary* only = nullptr);
  // The seconds of an item line of a run in use.
  void addSeconds(int item, double seconds);
  // The same, rounded to tenths of a second already.
  void addTenths(int item, int tenths);
  Statistics figures(const RunStore& store) const;

  // Why a run is left out; empty when it is used.
  static std::string_view reasonLeftOut(const RunSummary& run);

 private:
  struct Histogram;
  std::unique_ptr<Histogram> seconds_;
  std::vector<Exclusion> leftOut_;
};

}  // namespace dozovu::report
