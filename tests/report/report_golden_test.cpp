// The report's whole outputs over fixed records, against the files beside
// them in tests/report/golden/, as a table of cases: NAME.out is what goes
// to standard output, NAME.err what goes to standard error (no file:
// nothing). The records' folder shows as GOLDEN/ in messages. Run with
// DOZOVU_GOLDEN_UPDATE=1 to write the files instead, and read every change
// before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

const std::string kGolden = std::string(DOZOVU_SOURCE_DIR) + "/tests/report/golden/";

std::string contents(const std::string& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string withoutFolder(std::string text) {
  for (std::size_t at = 0; (at = text.find(kGolden, at)) != std::string::npos;)
    text.replace(at, kGolden.size(), "GOLDEN/");
  return text;
}

struct Case {
  const char* name;    // of the expected files
  const char* record;  // in the folder
  std::vector<std::string> flags;
  int status;
};

const Case kCases[] = {
    // A run of every ending, one that never ended, a torn line and a gap.
    {"every_ending-table", "every_ending.jsonl", {}, 0},
    {"every_ending-table-csv", "every_ending.jsonl", {"--csv"}, 0},
    {"every_ending-answers", "every_ending.jsonl", {"--answers"}, 0},
    {"every_ending-answers-csv", "every_ending.jsonl", {"--answers", "--csv"}, 0},
    {"every_ending-groups", "every_ending.jsonl", {"--groups"}, 0},
    {"every_ending-groups-csv", "every_ending.jsonl", {"--groups", "--csv"}, 0},
    {"every_ending-items", "every_ending.jsonl", {"--items"}, 0},
    {"every_ending-items-csv", "every_ending.jsonl", {"--items", "--csv"}, 0},
    {"every_ending-run-finished", "every_ending.jsonl", {"--run", "f1000000"}, 0},
    {"every_ending-run-finished-csv", "every_ending.jsonl", {"--run", "f1", "--csv"}, 0},
    {"every_ending-run-gap", "every_ending.jsonl", {"--run", "G"}, 0},
    {"every_ending-run-torn-groups", "every_ending.jsonl", {"--run", "x1", "--groups"}, 0},
    // One run by a prefix of its id, by its candidate, or none.
    {"one_run-id", "one_run.jsonl", {"--run", "ab12cd34-1"}, 0},
    {"one_run-prefix", "one_run.jsonl", {"--run", "ab12c"}, 0},
    {"one_run-short-prefix", "one_run.jsonl", {"--run", "ab9"}, 0},
    {"one_run-id-prefix-of-another", "one_run.jsonl", {"--run", "ab12-3"}, 0},
    {"one_run-candidate", "one_run.jsonl", {"--run", "Petr"}, 0},
    {"one_run-candidate-escaped", "one_run.jsonl", {"--run", "Jiří"}, 0},
    {"one_run-prefix-and-candidate", "one_run.jsonl", {"--run", "ab"}, 0},
    {"one_run-id-escaped", "one_run.jsonl", {"--run", "gg0"}, 0},
    {"one_run-ambiguous", "one_run.jsonl", {"--run", "ab1"}, 1},
    {"one_run-candidate-of-two", "one_run.jsonl", {"--run", "Jana"}, 1},
    {"one_run-none", "one_run.jsonl", {"--run", "zz"}, 1},
    {"one_run-longer-than-any", "one_run.jsonl", {"--run", "ab12cd34-10"}, 1},
};

TEST(ReportGoldenTest, WholeOutputsOverFixedRecords) {
  bool update = std::getenv("DOZOVU_GOLDEN_UPDATE") != nullptr;
  // The tables show times in this machine's zone: a fixed one (a rule, so
  // that no zone database is needed), an hour east of the records' UTC.
  fixture::ZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"dozovu", "--report", kGolden + c.record};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    app::ParsedOptions parsed = app::parseOptions(static_cast<int>(args.size()), argv.data());
    ASSERT_EQ(parsed.error, "");
    fixture::Printed p = fixture::reportOf(parsed.options.report);
    std::string err = withoutFolder(p.err);
    std::string base = kGolden + c.name;
    if (update) {
      std::ofstream(base + ".out", std::ios::binary) << p.out;
      if (!err.empty()) std::ofstream(base + ".err", std::ios::binary) << err;
      continue;
    }
    EXPECT_EQ(p.status, c.status) << p.err;
    bool found = false;
    EXPECT_EQ(p.out, contents(base + ".out", found));
    EXPECT_TRUE(found) << base << ".out";
    std::string said = contents(base + ".err", found);
    EXPECT_EQ(err, found ? said : "");
  }
}

}  // namespace
}  // namespace dozovu::report
