#include "report/item_statistics.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace dozovu::report {
namespace {

// Products of counts that fit no 64-bit integer for very large records.
__extension__ using Wide = __int128;

// One bin for each tenth of a second from 0 to the limit, both ends included, hence the extra one.
constexpr int kBins = static_cast<int>(kMaxTestSeconds * 10) + 1;

struct Reason {
  std::string_view code;
  std::string_view label;
};
constexpr Reason kIncomplete{"incomplete", "zaznam neuplny"};
constexpr Reason kConflict{"conflict", "rozporne radky"};
constexpr Reason kNoEnd{"no-end", "neskoncil"};
constexpr Reason kMismatch{"mismatch", "body nesouhlasi s odpovedmi"};
constexpr Reason kRehearsal{"rehearsal", "nacvik"};

std::optional<Reason> reasonFor(const RunSummary& run) {
  if (!run.complete()) return kIncomplete;
  if (run.conflict) return kConflict;
  if (run.rehearsal) return kRehearsal;  // not a test: it says nothing of the items
  if (!run.hasEnd) return kNoEnd;
  if (!record::isRated(run.how)) {
    return Reason{record::nameOf(run.how), record::labelOf(run.how)};
  }
  // Every item right in the record counts in the score, and only those.
  if (!run.hasScore || run.score != run.rightLines) return kMismatch;
  return std::nullopt;
}

std::optional<double> ratio(Wide numerator, Wide denominator) {
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(static_cast<long double>(numerator) /
                             static_cast<long double>(denominator));
}

// Sums of one scale (the test, or a group) over the runs used.
struct Scale {
  int items = 0;
  std::int64_t n = 0;
  std::int64_t sum = 0;
  std::int64_t squares = 0;
  Wide pq = 0;  // sum over its items of right * (n - right)

  ScaleFigures figures() const {
    ScaleFigures f;
    f.runs = static_cast<std::uint64_t>(n);
    if (n < 1) return f;
    f.mean = ratio(sum, n);
    if (n < 2) return f;
    Wide spread = Wide{n} * squares - Wide{sum} * sum;  // n^2 times the variance with n
    // Dividing by n(n - 1) turns the spread into the variance with n - 1. Scores 1, 2 and 3 give a
    // spread of 3 * 14 - 36 = 6, and 6 / 6 makes an sd of 1.
    f.sd = std::sqrt(static_cast<double>(static_cast<long double>(spread) /
                                         (static_cast<long double>(n) * (n - 1))));
    // KR-20 divides by the spread and by k - 1, so without spread or with a single item it stays
    // empty, and the SEM with it.
    if (spread > 0 && items > 1) {
      long double k = items;
      long double kr =
          k / (k - 1) * (1 - static_cast<long double>(pq) / static_cast<long double>(spread));
      f.kr20 = static_cast<double>(kr);
      // KR-20 is at most 1; rounding must not make the root's argument negative.
      long double rest = kr < 1 ? 1 - kr : 0;
      f.sem = static_cast<double>(static_cast<long double>(*f.sd) * std::sqrt(rest));
    }
    return f;
  }
};

}  // namespace

struct ItemStatistics::Histogram {
  // Zeroed by calloc: pages no item time falls in are never touched.
  std::uint32_t* bins = nullptr;
  Histogram() {
    bins = static_cast<std::uint32_t*>(std::calloc(std::size_t{80} * kBins, sizeof(std::uint32_t)));
    if (bins == nullptr) throw std::bad_alloc();
  }
  ~Histogram() { std::free(bins); }
  Histogram(const Histogram&) = delete;
  Histogram& operator=(const Histogram&) = delete;
  // Item 1 has the first row. The item is not checked here, so callers keep it within 1 to 80.
  std::uint32_t* of(int item) const { return bins + std::size_t(item - 1) * kBins; }
};

ItemStatistics::ItemStatistics() : seconds_(std::make_unique<Histogram>()) {}
// Defined here because the unique_ptr can delete a Histogram only where that type is complete.
ItemStatistics::~ItemStatistics() = default;

std::string_view ItemStatistics::reasonLeftOut(const RunSummary& run) {
  std::optional<Reason> r = reasonFor(run);
  return r ? r->code : std::string_view();
}

void ItemStatistics::choose(RunStore& store, const RunSummary* only) {
  leftOut_.clear();
  std::vector<Reason> order = {kIncomplete, kConflict, kRehearsal, kNoEnd};
  for (std::size_t e = 0; e < record::kEndingNames.size(); ++e) {
    auto ending = static_cast<record::Ending>(e);
    if (!record::isRated(ending))
      order.push_back({record::nameOf(ending), record::labelOf(ending)});
  }
  order.push_back(kMismatch);
  std::vector<std::uint64_t> counts(order.size(), 0);
  for (RunSummary& run : store.runs()) {
    run.inStatistics = false;
    if (only != nullptr && &run != only) continue;
    // Outside the view: neither used nor left out.
    if (run.outOfView) continue;
    std::optional<Reason> r = reasonFor(run);
    if (!r) {
      run.inStatistics = true;
      continue;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i].code == r->code) ++counts[i];
    }
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (counts[i] > 0)
      leftOut_.push_back({std::string(order[i].code), std::string(order[i].label), counts[i]});
  }
}

void ItemStatistics::addSeconds(int item, double seconds) {
  addTenths(item, static_cast<int>(std::lround(seconds * 10)));
}

void ItemStatistics::addTenths(int item, int bin) {
  if (item < 1 || item > 80 || bin < 0 || bin >= kBins) return;  // checked when read
  ++seconds_->of(item)[bin];
}

Statistics ItemStatistics::figures(const RunStore& store) const {
  Statistics s;
  s.leftOut = leftOut_;
  Scale test;
  test.items = 80;
  std::array<Scale, 8> groups;
  for (Scale& g : groups) g.items = 10;
  // Slot 0 stays unused in these three, so that an item's number is its index.
  std::array<std::int64_t, 81> right{};      // runs right, per item
  std::array<std::int64_t, 81> reached{};    // runs that reached it
  std::array<std::int64_t, 81> withTotal{};  // sum of the scores of the runs right in it

  for (const RunSummary& run : store.runs()) {
    if (!run.inStatistics) continue;
    std::int64_t total = run.right.count();
    ++test.n;
    test.sum += total;
    test.squares += total * total;
    ++s.scores[static_cast<std::size_t>(total)];
    for (int g = 0; g < 8; ++g) {
      std::int64_t got = run.right.countIn(g * 10 + 1, g * 10 + 10);
      Scale& scale = groups[static_cast<std::size_t>(g)];
      ++scale.n;
      scale.sum += got;
      scale.squares += got * got;
    }
    for (int i = 1; i <= 80; ++i) {
      if (run.reached.has(i)) ++reached[static_cast<std::size_t>(i)];
      if (run.right.has(i)) {
        ++right[static_cast<std::size_t>(i)];
        withTotal[static_cast<std::size_t>(i)] += total;
      }
    }
  }
  std::int64_t n = test.n;
  s.used = static_cast<std::uint64_t>(n);
  for (int i = 1; i <= 80; ++i) {
    auto at = static_cast<std::size_t>(i);
    // This is n^2 times p(1 - p): 3 right of 4 runs give 3, and 3 / 16 = 0.75 * 0.25. The spread
    // carries the same n^2, so it cancels in KR-20.
    Wide pq = Wide{right[at]} * (n - right[at]);
    test.pq += pq;
    groups[static_cast<std::size_t>((i - 1) / 10)].pq += pq;

    ItemFigures& f = s.items[at - 1];
    f.item = i;
    f.group = (i - 1) / 10 + 1;
    f.reached = static_cast<std::uint64_t>(reached[at]);
    f.right = static_cast<std::uint64_t>(right[at]);
    if (n > 0) f.difficulty = ratio(right[at], n);
    // The item x (0 or 1) against y, the score without it: x*x = x.
    std::int64_t sx = right[at];
    std::int64_t sy = test.sum - sx;
    // With t the full score, (t - x)^2 sums to t^2 - 2xt + x, and x(t - x) to xt - x. For totals 5
    // (item right) and 3 (item wrong), syy = 34 - 10 + 1 = 25, which is 4^2 + 3^2, and sxy = 5 - 1
    // = 4.
    std::int64_t syy = test.squares - 2 * withTotal[at] + sx;
    std::int64_t sxy = withTotal[at] - sx;
    Wide vx = Wide{n} * sx - Wide{sx} * sx;
    Wide vy = Wide{n} * syy - Wide{sy} * sy;
    Wide cov = Wide{n} * sxy - Wide{sx} * sy;
    // The variances and the covariance all carry the factor n^2, which cancels in r. vx is 0 when
    // all runs or none had the item right, and r is then undefined.
    if (n >= 2 && vx > 0 && vy > 0) {
      long double r = static_cast<long double>(cov) /
                      std::sqrt(static_cast<long double>(vx) * static_cast<long double>(vy));
      f.correlation = static_cast<double>(r);
    }
    // The median of the times, from the item's histogram.
    const std::uint32_t* bins = seconds_->of(i);
    std::uint64_t count = 0;
    for (int b = 0; b < kBins; ++b) count += bins[b];
    if (count > 0) {
      std::uint64_t low = (count + 1) / 2;  // ranks from 1; equal for an odd count
      std::uint64_t high = count / 2 + 1;
      std::optional<int> lowBin;
      std::optional<int> highBin;
      std::uint64_t seen = 0;
      for (int b = 0; b < kBins && !highBin; ++b) {
        // The first bin where the running count arrives at a rank holds that rank's time. Four
        // times use ranks 2 and 3, five use rank 3 twice.
        seen += bins[b];
        if (!lowBin && seen >= low) lowBin = b;
        if (seen >= high) highBin = b;
      }
      // Averages the two and turns tenths into seconds in one step: bins 123 and 126 give 249 / 20
      // = 12.45 s.
      f.medianSeconds = (*lowBin + *highBin) / 20.0;
    }
  }
  // Only now, since the loop over the items has just completed the pq sums.
  s.test = test.figures();
  for (std::size_t g = 0; g < 8; ++g) s.groups[g] = groups[g].figures();
  return s;
}

}  // namespace dozovu::report
