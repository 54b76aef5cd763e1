#include "report/item_statistics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "record_fixture.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::csvRows;
using fixture::reportOf;
using fixture::Run2;

// Four runs that reached items 1 to 3 and then ran out of time, right as
//   run    item 1  item 2  item 3  score
//   R1     1       1       1       3
//   R2     1       1       0       2
//   R3     1       0       0       1
//   R4     0       0       0       0
// with seconds item 1: 2 4 6 8, item 2: 1 1 3 10, item 3: 3.04 3.06 3.14 9;
// and runs the statistics leave out: a quit, one without an end line, one
// cut short, one whose score is not its answers'.
std::vector<std::string> smallRecord() {
  const bool right[4][3] = {
      {true, true, true}, {true, true, false}, {true, false, false}, {false, false, false}};
  const double seconds[4][3] = {{2, 1, 3.04}, {4, 1, 3.06}, {6, 3, 3.14}, {8, 10, 9}};
  std::vector<std::string> l;
  for (int r = 0; r < 4; ++r) {
    Run2 run("R" + std::to_string(r + 1));
    l.push_back(run.start());
    for (int i = 0; i < 3; ++i) l.push_back(run.item(i + 1, right[r][i], seconds[r][i]));
    l.push_back(run.end("time-out", 2331));
  }
  Run2 quit("Q");
  l.insert(l.end(), {quit.start(), quit.end("quit")});
  Run2 open("N");
  l.insert(l.end(), {open.start(), open.item(1, true)});
  Run2 torn("T");
  l.insert(l.end(), {torn.start(), torn.item(1, true), torn.item(2, true).substr(0, 50)});
  Run2 odd("M");
  std::vector<std::string> lines = {odd.start(), odd.item(1, true), odd.end()};
  std::string& end = lines.back();
  const std::string said = "\"score\":1,\"percentage\":1.25";
  end.replace(end.find(said), said.size(), "\"score\":5,\"percentage\":6.25");
  l.insert(l.end(), lines.begin(), lines.end());
  return l;
}

class ItemStatisticsTest : public fixture::RecordFiles {};

TEST_F(ItemStatisticsTest, FiguresComputedByHand) {
  ReportRequest r;
  r.files = {file("small.jsonl", joined(smallRecord()))};
  r.items = true;
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  auto rows = csvRows(p.out);
  // part, number -> row
  std::map<std::string, std::map<std::string, std::string>> by;
  for (auto& row : rows) by[row["part"] + " " + row["number"] + row["reason"]] = row;
  auto value = [&](const std::string& key, const char* column) -> std::optional<double> {
    auto it = by.find(key);
    EXPECT_NE(it, by.end()) << key;
    if (it == by.end()) return std::nullopt;
    const std::string& text = it->second[column];
    if (text.empty()) return std::nullopt;
    return std::stod(text);
  };
  struct Case {
    std::string row;
    const char* column;
    std::optional<double> expected;  // none: empty, undefined
  };
  const double sd = std::sqrt(20.0 / 12.0);  // (n T2 - T^2) / (n (n - 1)), T = 6, T2 = 14
  const double kr20 = 80.0 / 79.0 * (1 - 10.0 / 20.0);  // sum S(n - S) = 3 + 4 + 3
  const double groupKr20 = 10.0 / 9.0 * (1 - 10.0 / 20.0);
  const Case cases[] = {
      {"used ", "runs", 4},
      {"left-out incomplete", "runs", 1},
      {"left-out no-end", "runs", 1},
      {"left-out quit", "runs", 1},
      {"left-out mismatch", "runs", 1},
      // The whole test.
      {"test ", "runs", 4},
      {"test ", "mean", 1.5},
      {"test ", "sd", sd},
      {"test ", "kr20", kr20},
      {"test ", "sem", sd * std::sqrt(1 - kr20)},
      // Group 1 holds items 1 to 3: the same scores, ten items.
      {"group 1", "mean", 1.5},
      {"group 1", "sd", sd},
      {"group 1", "kr20", groupKr20},
      {"group 1", "sem", sd * std::sqrt(1 - groupKr20)},
      // Group 2: nobody reached it; no spread, no reliability.
      {"group 2", "mean", 0},
      {"group 2", "sd", 0},
      {"group 2", "kr20", std::nullopt},
      {"group 2", "sem", std::nullopt},
      // Items: right, reached, difficulty, the correlation with the rest.
      {"item 1", "reached", 4},
      {"item 1", "right", 3},
      {"item 1", "difficulty", 0.75},
      {"item 1", "correlation", 3 / std::sqrt(33.0)},  // x 1110, rest 2100
      {"item 1", "median_seconds", 5},
      {"item 2", "difficulty", 0.5},
      {"item 2", "correlation", 4 / std::sqrt(32.0)},  // x 1100, rest 2110
      {"item 2", "median_seconds", 2},
      {"item 3", "difficulty", 0.25},
      {"item 3", "correlation", 3 / std::sqrt(33.0)},  // x 1000, rest 2210
      {"item 3", "median_seconds", 3.1},               // 3.0 3.1 3.1 9.0, to 0.1 s
      // Not reached: counted wrong, no spread, no times.
      {"item 4", "reached", 0},
      {"item 4", "right", 0},
      {"item 4", "difficulty", 0},
      {"item 4", "correlation", std::nullopt},
      {"item 4", "median_seconds", std::nullopt},
      {"item 80", "difficulty", 0},
      // Runs per score.
      {"score 0", "runs", 1},
      {"score 1", "runs", 1},
      {"score 2", "runs", 1},
      {"score 3", "runs", 1},
      {"score 4", "runs", 0},
      {"score 80", "runs", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row + " " + c.column);
    std::optional<double> got = value(c.row, c.column);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.expected, 1e-12);
    }
  }
  EXPECT_EQ(rows.size(), 1u + 4u + 1u + 8u + 80u + 81u);
  EXPECT_EQ(p.out.find("nan"), std::string::npos);
  EXPECT_EQ(p.out.find("inf"), std::string::npos);

  r.csv = false;
  p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out.substr(0, p.out.find("\n\nSkupina")),
            "Statistika otazek z 4 behu (dokoncen nebo vyprsel cas, zaznam uplny)\n"
            "Vynechano behu: 4 (zaznam neuplny 1, neskoncil 1, konec v nabidce 1, body nesouhlasi "
            "s odpovedmi 1)\n"
            "\n"
            "Cely test (80 otazek): prumer 1.500, smerodatna odchylka 1.291, KR-20 0.506, chyba "
            "mereni 0.907");
  EXPECT_NE(p.out.find("     1        1        4        3      0.750     0.522        5.00\n"),
            std::string::npos)
      << p.out;
  EXPECT_NE(p.out.find("     4        1        0        0      0.000\n"), std::string::npos);
}

TEST_F(ItemStatisticsTest, TooFewRunsLeaveFiguresUndefined) {
  struct Case {
    const char* name;
    int runs;
  };
  for (const Case& c : {Case{"no run", 0}, Case{"one run", 1}}) {
    SCOPED_TRACE(c.name);
    // No run used: one quit at the menu (an empty record is a failure).
    Run2 quit("Q");
    std::vector<std::string> lines = {quit.start(), quit.end("quit")};
    for (int i = 0; i < c.runs; ++i) {
      Run2 run("S" + std::to_string(i));
      lines.insert(lines.end(), {run.start(), run.item(1, true), run.end()});
    }
    ReportRequest r;
    r.files = {file("few.jsonl", joined(lines))};
    r.items = true;
    r.csv = true;
    fixture::Printed p = reportOf(r);
    ASSERT_EQ(p.status, 0) << p.err;
    for (auto& row : csvRows(p.out)) {
      if (row["part"] != "test" && row["part"] != "item") continue;
      SCOPED_TRACE(row["part"] + " " + row["number"]);
      EXPECT_EQ(row["sd"], "");
      EXPECT_EQ(row["kr20"], "");
      EXPECT_EQ(row["sem"], "");
      EXPECT_EQ(row["correlation"], "");
      if (c.runs == 0) {
        EXPECT_EQ(row["mean"], "");
        EXPECT_EQ(row["difficulty"], "");
      }
    }
  }
}

// Many runs of nearly the same score: sums of squares in the billions, a
// spread below one. The figures are formed from exact counts, so they match
// the exact values however many runs there are.
TEST(ItemStatisticsNumericsTest, ManyRunsOfNearlyOneScore) {
  RunStore store;
  const int kRuns = 200000;
  for (int i = 0; i < kRuns; ++i) {
    RunSummary& run = store.runFor("run" + std::to_string(i));
    run.hasStart = true;
    run.hasEnd = true;
    run.how = record::Ending::kFinished;
    run.hasScore = true;
    // Items 1 to 78 right for all; item 79 for half, item 80 for every fourth.
    for (int item = 1; item <= 78; ++item) run.right.add(item);
    if (i % 2 == 0) run.right.add(79);
    if (i % 4 == 0) run.right.add(80);
    for (int item = 1; item <= 80; ++item) run.reached.add(item);
    run.rightLines = static_cast<std::uint8_t>(run.right.count());
    run.score = run.rightLines;
  }
  ItemStatistics stats;
  stats.choose(store);
  Statistics s = stats.figures(store);
  ASSERT_EQ(s.used, static_cast<std::uint64_t>(kRuns));
  // Scores 80 (a quarter), 79 (a quarter), 78 (half): mean 78.75,
  // population variance 0.6875.
  EXPECT_NEAR(*s.test.mean, 78.75, 1e-12);
  double n = kRuns;
  EXPECT_NEAR(*s.test.sd, std::sqrt(0.6875 * n / (n - 1)), 1e-12);
  // Item 79 (p = 1/2) against the rest (78 or 79 as item 80 goes): r from
  // the exact covariance 1/8 over sqrt(1/4 * 3/16).
  EXPECT_NEAR(*s.items[78].correlation, 0.125 / std::sqrt(0.25 * 0.1875), 1e-12);
  EXPECT_FALSE(s.items[0].correlation.has_value()) << "everyone right: undefined";
  EXPECT_NEAR(*s.items[0].difficulty, 1.0, 0);
  // KR-20 from the exact sums: sum pq = 1/4 + 3/16, variance 0.6875.
  EXPECT_NEAR(*s.test.kr20, 80.0 / 79.0 * (1 - (0.25 + 0.1875) / 0.6875), 1e-12);
}

}  // namespace
}  // namespace dozovu::report
