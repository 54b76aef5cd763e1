/*
 * Places a score within a reference group read from record files. readNorms reads the files into a
 * store in one pass, and ofReference picks one run per candidate from it and has ofScores turn
 * their scores into counts and whole-number sums. After that the runs are no longer needed: the
 * mean, the deviation and the figures for a score come from those counts and sums, which must
 * therefore stay in step with each other.
 */
#include "report/norms.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "record/record_text.h"
#include "report/item_statistics.h"
#include "report/report_pass.h"
#include "report/report_text.h"

namespace dozovu::report {

// Each bound opens the next stanine: 3.9 gives 1, but 4 gives 2. A rank of 50 passes 4, 11, 23 and
// 40 and stops below 60 with 5; 96 or more passes every bound and leaves the loop as 9.
int stanineOf(double pr) {
  constexpr double kBelow[] = {4, 11, 23, 40, 60, 77, 89, 96};
  int stanine = 1;
  for (double bound : kBelow) {
    if (pr < bound) return stanine;
    ++stanine;
  }
  return stanine;
}

Norms Norms::ofScores(const std::array<std::uint64_t, 81>& scores) {
  Norms norms;
  norms.scores_ = scores;
  // The index is the score: 3 runs at 50 add 3 to the count, 150 to the sum and 7500 to the
  // squares.
  for (std::size_t s = 0; s < scores.size(); ++s) {
    auto n = static_cast<std::int64_t>(scores[s]);
    auto score = static_cast<std::int64_t>(s);
    norms.n_ += scores[s];
    norms.sum_ += n * score;
    norms.squares_ += n * score * score;
  }
  return norms;
}

Norms Norms::ofReference(const RunStore& store, std::vector<std::string> files) {
  // Each candidate's first run by start that the statistics could use.
  std::unordered_map<std::string_view, const RunSummary*> first;
  std::uint64_t anonymous = 0;
  std::uint64_t used = 0;
  for (const RunSummary& run : store.runs()) {
    if (run.rehearsal || !ItemStatistics::reasonLeftOut(run).empty()) continue;
    if (!run.hasCandidate) {
      ++anonymous;
      continue;
    }
    ++used;
    auto [at, fresh] = first.try_emplace(run.candidate, &run);
    if (fresh) continue;
    // On equal starts the run read first stays.
    const RunSummary& held = *at->second;
    // Runs appear in the order read; the earlier start wins.
    if (run.started.utcSeconds() < held.started.utcSeconds()) at->second = &run;
  }
  std::array<std::uint64_t, 81> scores{};
  for (const auto& [candidate, run] : first) ++scores[run->score];
  Norms norms = ofScores(scores);
  norms.files_ = std::move(files);
  norms.anonymous_ = anonymous;
  // Five usable runs by three candidates leave 2 retakes; anonymous runs were never in `used`.
  norms.retakes_ = used - first.size();
  return norms;
}

std::optional<double> Norms::mean() const {
  if (n_ == 0) return std::nullopt;
  return static_cast<double>(sum_) / static_cast<double>(n_);
}

// The sample deviation, dividing by n - 1, hence empty below two runs. Scores 40 and 60 give a
// spread of 2 * 5200 - 100 * 100 = 400, and the root of 400 / (2 * 1) is about 14.14.
std::optional<double> Norms::sd() const {
  if (n_ < 2) return std::nullopt;
  auto n = static_cast<std::int64_t>(n_);
  // n^2 times the variance with n: exact in integers.
  std::int64_t spread = n * squares_ - sum_ * sum_;
  return std::sqrt(static_cast<double>(spread) /
                   (static_cast<double>(n) * static_cast<double>(n - 1)));
}

// Runs with the same score count half. With 100 below, 40 equal and N 200 the rank is 50 * 240 /
// 200 = 60, stanine 6.
std::optional<NormFigures> Norms::of(int score) const {
  if (!given() || score < 0 || score > 80) return std::nullopt;
  std::uint64_t below = 0;
  for (int s = 0; s < score; ++s) below += scores_[static_cast<std::size_t>(s)];
  std::uint64_t equal = scores_[static_cast<std::size_t>(score)];
  NormFigures f;
  // 100 (B + E/2) / N as 50 (2B + E) / N: one division.
  f.pr = 50.0 * static_cast<double>(2 * below + equal) / static_cast<double>(n_);
  f.stanine = stanineOf(f.pr);
  std::optional<double> s = sd();
  // When all reference scores are the same the deviation is 0; z and T then stay unset, while rank
  // and stanine are still given.
  if (s && *s > 0) {
    auto n = static_cast<double>(n_);
    // (score - sum/n) / sd with one rounding less: (n score - sum) / (n sd).
    f.z = (n * score - static_cast<double>(sum_)) / (n * *s);
    f.t = 50 + 10 * *f.z;
  }
  return f;
}

std::optional<NormFigures> Norms::ofRun(const RunSummary& run) const {
  if (run.rehearsal || !run.ratedShown()) return std::nullopt;
  return of(run.score);
}

std::string Norms::headerText() const {
  std::string from;
  for (const std::string& f : files_) from += (from.empty() ? "'" : ", '") + f + "'";
  std::string left;
  if (anonymous_ > 0 || retakes_ > 0) {
    left = "; nepocitano: ";
    if (retakes_ > 0)
      left += "dalsi behy tychz uchazecu " + integerText(static_cast<std::int64_t>(retakes_));
    if (anonymous_ > 0) {
      left += std::string(retakes_ > 0 ? ", " : "") + "behy bez ID uchazece " +
              integerText(static_cast<std::int64_t>(anonymous_));
    }
  }
  std::string reference = "zaznam " + from + ", prvni uplny beh kazdeho uchazece" +
                          " (dokoncen nebo vyprsel cas)" + left;
  if (!given()) {
    return "Normy nejsou: referencnich behu je " + integerText(static_cast<std::int64_t>(n_)) +
           ", potreba je aspon " + integerText(static_cast<std::int64_t>(kMinNormRuns)) + " (" +
           reference + ").";
  }
  return "Normy: N " + integerText(static_cast<std::int64_t>(n_)) + ", prumer " +
         fixedText(*mean(), 2) + ", smerodatna odchylka " + fixedText(sd().value_or(0), 2) + " (" +
         reference + ").";
}

// All or nothing: one file that cannot be opened, or a pass not completed, gives no norms, since
// part of the files would be a different reference group.
std::optional<Norms> readNorms(const std::vector<std::string>& files, Messages& msg) {
  std::vector<std::unique_ptr<InputFile>> inputs;
  std::vector<std::string> shown;
  for (const std::string& name : files) {
    std::string why;
    std::unique_ptr<InputFile> in = InputFile::open(name, why);
    if (!in) {
      msg.say("referencni zaznam '" + record::printable(name) + "' nelze cist: " + why +
              "; normy nejsou.");
      return std::nullopt;
    }
    inputs.push_back(std::move(in));
    // Kept in printable form because headerText puts these names into its message as they are.
    shown.push_back(record::printable(name));
  }
  RunStore store;
  RecordReader reader(inputs, store, msg);
  AllRuns sink(store);
  if (!reader.pass(sink, true)) {
    msg.say("referencni zaznamy nebyly prectene cele; normy nejsou.");
    return std::nullopt;
  }
  store.settle();
  sayAfterPass(msg, reader, allRuns(store));
  return Norms::ofReference(store, std::move(shown));
}

}  // namespace dozovu::report
