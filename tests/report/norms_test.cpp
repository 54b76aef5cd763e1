// --norms: the percentile rank, z, T and stanine of scores against a
// reference worked out by hand, which runs of the reference count, no norms
// under ten runs, and the norms in the table, the CSV and one run's view.
#include "report/norms.h"

#include <gtest/gtest.h>

#include "record_fixture.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::csvRows;
using fixture::reportOf;
using fixture::Run2;

// The reference: ten candidates scoring 20 25 30 30 35 40 40 40 50 60.
// N 10, mean 37, the squares of the deviations 1260, sd sqrt(1260 / 9) =
// sqrt(140) = 11.832159566199232.
constexpr int kReference[] = {20, 25, 30, 30, 35, 40, 40, 40, 50, 60};

std::vector<std::string> scoredRun(const std::string& id, const std::string& candidate, int score,
                                   const std::string& started = "2026-12-24T10:00:00Z",
                                   const std::string& how = "finished", bool rehearsal = false) {
  Run2 r(id);
  if (rehearsal) r.rehearsal();
  std::vector<std::string> l = {r.start(candidate, started), r.countdown()};
  for (int i = 1; i <= score; ++i) l.push_back(r.item(i, true));
  l.push_back(r.end(how));
  return l;
}

void add(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

class NormsTest : public fixture::RecordFiles {
 protected:
  // The reference and runs that must not count in it: a second run of a
  // candidate (later, and one earlier in the file but started later), a
  // run without a candidate id, a rehearsal, a run broken off, a quit, a
  // torn run.
  std::string reference(std::size_t candidates = std::size(kReference)) {
    std::vector<std::string> l;
    add(l, scoredRun("retake-early-in-file", "R-0", 80, "2026-12-25T10:00:00Z"));
    for (std::size_t i = 0; i < candidates; ++i)
      add(l, scoredRun("ref-" + std::to_string(i), "R-" + std::to_string(i), kReference[i]));
    add(l, scoredRun("retake", "R-1", 0, "2026-12-26T10:00:00Z"));
    add(l, scoredRun("anonymous", "", 80));
    add(l, scoredRun("rehearsal", "Z-1", 80, "2026-12-24T10:00:00Z", "finished", true));
    add(l, scoredRun("broken", "Z-2", 80, "2026-12-24T10:00:00Z", "break"));
    Run2 q("quit");
    add(l, {q.start("Z-3"), q.end("quit", 0)});
    std::vector<std::string> torn = scoredRun("torn", "Z-4", 80);
    torn.back() = torn.back().substr(0, 30);
    add(l, torn);
    return file("reference.jsonl", joined(l));
  }
  // The runs to rate: a score each, and a run broken off and a rehearsal
  // (no norms for either).
  std::string rated() {
    std::vector<std::string> l;
    for (int s : {10, 20, 25, 30, 35, 40, 50, 60, 80})
      add(l, scoredRun("s" + std::to_string(s), "C-" + std::to_string(s), s));
    add(l, scoredRun("broken", "C-b", 40, "2026-12-24T10:00:00Z", "break"));
    add(l, scoredRun("rehearsal", "C-r", 40, "2026-12-24T10:00:00Z", "finished", true));
    return file("class.jsonl", joined(l));
  }
};

TEST(StanineTest, TheBoundsOfEachStanine) {
  const std::pair<double, int> cases[] = {
      {0, 1},  {3.99, 1},  {4, 2},  {10.99, 2}, {11, 3}, {22.99, 3},
      {23, 4}, {39.99, 4}, {40, 5}, {59.99, 5}, {60, 6}, {76.99, 6},
      {77, 7}, {88.99, 7}, {89, 8}, {95.99, 8}, {96, 9}, {100, 9}};
  for (auto [pr, stanine] : cases) {
    SCOPED_TRACE(pr);
    EXPECT_EQ(stanineOf(pr), stanine);
  }
}

TEST_F(NormsTest, FiguresAgainstAReferenceWorkedOutByHand) {
  struct Case {
    int score;
    const char* pr;  // 100 (B + E/2) / N
    double z;        // (score - 37) / sqrt(140)
    double t;
    const char* stanine;
  };
  const Case cases[] = {
      {10, "0", -2.2819164877669946, 27.180835122330052, "1"},  // B 0, E 0
      {20, "5", -1.4367622330384782, 35.63237766961522, "2"},   // B 0, E 1
      {25, "15", -1.01418510567422, 39.8581489432578, "3"},     // B 1, E 1
      {30, "30", -0.5916079783099616, 44.08392021690038, "4"},  // B 2, E 2
      {35, "45", -0.1690308509457033, 48.30969149054297, "5"},  // B 4, E 1
      {40, "65", 0.253546276418555, 52.53546276418555, "6"},    // B 5, E 3
      {50, "85", 1.0987005311470714, 60.98700531147071, "7"},   // B 8, E 1
      {60, "95", 1.9438547858755881, 69.43854785875588, "8"},   // B 9, E 1
      {80, "100", 3.634163295332621, 86.34163295332621, "9"},   // B 10, E 0
  };
  ReportRequest r;
  r.files = {rated()};
  r.norms = {reference()};
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  std::map<std::string, std::map<std::string, std::string>> byRun;
  for (const auto& row : csvRows(p.out)) byRun[row.at("run")] = row;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    const auto& row = byRun.at("s" + std::to_string(c.score));
    EXPECT_EQ(row.at("score"), std::to_string(c.score));
    EXPECT_EQ(row.at("pr"), c.pr);
    EXPECT_NEAR(std::stod(row.at("z")), c.z, 1e-12);
    EXPECT_NEAR(std::stod(row.at("t")), c.t, 1e-10);
    EXPECT_EQ(row.at("stanine"), c.stanine);
  }
  for (const char* none : {"broken", "rehearsal"}) {
    SCOPED_TRACE(none);
    for (const char* column : {"pr", "z", "t", "stanine"}) EXPECT_EQ(byRun.at(none).at(column), "");
  }

  // For people: the reference in the header, the figures rounded.
  r.csv = false;
  p = reportOf(r);
  EXPECT_EQ(p.out.substr(0, p.out.find('\n')),
            "Normy: N 10, prumer 37.00, smerodatna odchylka 11.83 (zaznam '" + r.norms[0] +
                "', prvni uplny beh kazdeho uchazece (dokoncen nebo vyprsel cas); nepocitano: "
                "dalsi behy tychz uchazecu 2, behy bez ID uchazece 1).");
  EXPECT_NE(p.out.find("  PR      z     T  Stanin"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("65.0   0.25  52.5       6"), std::string::npos) << p.out;
  // One run.
  r.run = "s30";
  p = reportOf(r);
  EXPECT_NE(p.out.find("Normy: PR 30.0, z -0.59, T 44.1, stanin 4\nNormy: N 10, "),
            std::string::npos)
      << p.out;
}

TEST_F(NormsTest, NoNormsUnderTenRuns) {
  ReportRequest r;
  r.files = {rated()};
  r.norms = {reference(9)};
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  for (const auto& row : csvRows(p.out)) {
    SCOPED_TRACE(row.at("run"));
    for (const char* column : {"pr", "z", "t", "stanine"}) EXPECT_EQ(row.at(column), "");
  }
  r.csv = false;
  p = reportOf(r);
  EXPECT_EQ(p.out.rfind("Normy nejsou: referencnich behu je 9, potreba je aspon 10 (zaznam '", 0),
            0U)
      << p.out;
}

TEST_F(NormsTest, ColumnsOnlyWithNormsAndAReferenceReadWhole) {
  ReportRequest r;
  r.files = {rated()};
  r.csv = true;
  std::string header = reportOf(r).out.substr(0, reportOf(r).out.find('\r'));
  EXPECT_EQ(header.find(",pr,"), std::string::npos) << header;
  r.norms = {reference()};
  header = reportOf(r).out.substr(0, reportOf(r).out.find('\r'));
  EXPECT_NE(header.find(",rating,pr,z,t,stanine,"), std::string::npos) << header;
  // A reference that cannot be read gives no norms and a failure.
  r.norms = {dir_ + "/missing.jsonl"};
  fixture::Printed p = reportOf(r);
  EXPECT_EQ(p.status, 1);
  EXPECT_NE(p.err.find("referencni zaznam '" + r.norms[0] + "' nelze cist"), std::string::npos)
      << p.err;
}

TEST(NormsOfScoresTest, EveryScoreTheSameHasNoZ) {
  std::array<std::uint64_t, 81> scores{};
  scores[40] = 12;
  Norms n = Norms::ofScores(scores);
  ASSERT_TRUE(n.given());
  std::optional<NormFigures> f = n.of(40);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->pr, 50);
  EXPECT_EQ(f->stanine, 5);
  EXPECT_FALSE(f->z);
  EXPECT_FALSE(f->t);
  EXPECT_EQ(n.sd(), 0);
}

}  // namespace
}  // namespace dozovu::report
