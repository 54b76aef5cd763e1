#pragma once
// --norms FILE...: where a run's score stands among a population of one's
// own, the reference: the runs of the reference records that are whole in
// them and ended as a test (finished or time-out, the score the answers'),
// each candidate's first such run by start only; rehearsals and runs
// without a candidate id (no telling their retakes apart) are left out.
//   PR       100 * (B + E/2) / N: B reference scores below, E equal, N all
//   z        (score - mean) / sd, the sd with n - 1; T = 50 + 10 z
//   stanine  from PR: 1 below 4, 2 below 11, 3 below 23, 4 below 40,
//            5 below 60, 6 below 77, 7 below 89, 8 below 96, else 9
// With fewer than kMinNormRuns reference runs there are no norms. Counts
// and sums are integers, so that the mean and sd are exact before the one
// division. The test's own bands stay as they are.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/record_reader.h"
#include "report/run_store.h"

namespace dozovu::report {

inline constexpr std::uint64_t kMinNormRuns = 10;

struct NormFigures {
  double pr = 0;
  std::optional<double> z;  // none when every reference score is the same
  std::optional<double> t;
  int stanine = 0;
};

int stanineOf(double pr);

class Norms {
 public:
  // The reference runs of a store (after its pass, settled).
  static Norms ofReference(const RunStore& store, std::vector<std::string> files);
  // From the reference's scores alone (runs per score 0 to 80).
  static Norms ofScores(const std::array<std::uint64_t, 81>& scores);

  // Whether there are norms: enough reference runs.
  bool given() const { return n_ >= kMinNormRuns; }
  std::uint64_t n() const { return n_; }
  std::optional<double> mean() const;
  std::optional<double> sd() const;
  // A score's figures; none without norms.
  std::optional<NormFigures> of(int score) const;
  // A run's: only a run whose score is a result of a test (finished or
  // time-out, whole in the record), never a rehearsal.
  std::optional<NormFigures> ofRun(const RunSummary& run) const;
  // For the header of a view, Czech, one line: the reference, or why there
  // are no norms.
  std::string headerText() const;

 private:
  std::array<std::uint64_t, 81> scores_{};
  std::uint64_t n_ = 0;
  std::int64_t sum_ = 0;
  std::int64_t squares_ = 0;
  std::vector<std::string> files_;
  std::uint64_t anonymous_ = 0;  // runs left out: no candidate id
  std::uint64_t retakes_ = 0;    // runs left out: not the candidate's first
};

// Reads the reference records (what is wrong with them said on `msg`);
// none, said, when one of them cannot be read whole: norms from part of a
// reference would pass for the whole's.
std::optional<Norms> readNorms(const std::vector<std::string>& files, Messages& msg);

}  // namespace dozovu::report
