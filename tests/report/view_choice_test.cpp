// The filters of every view (--since, --until in the zone of the tables,
// --host, --candidate-prefix, --first, combined), the header that says what
// was filtered, and retakes numbered by their start.
#include "report/view_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "record_fixture.h"
#include "report/filter_time.h"
#include "report/table_zone.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::csvRows;
using fixture::reportOf;
using fixture::Run2;

// The machine's zone for one test: Central European, without the zone
// files (a POSIX rule).
class InZone {
 public:
  explicit InZone(const char* tz) {
    const char* was = std::getenv("TZ");
    if (was != nullptr) saved_ = was;
    had_ = was != nullptr;
    ::setenv("TZ", tz, 1);
    setTableZone(false);
  }
  ~InZone() {
    if (had_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    setTableZone(false);
  }
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

std::vector<std::string> finished(Run2& r, const std::string& candidate, const std::string& started,
                                  int right, const std::string& how = "finished") {
  std::vector<std::string> l = {r.start(candidate, started), r.countdown()};
  for (int i = 1; i <= right; ++i) l.push_back(r.item(i, true));
  l.push_back(r.end(how));
  return l;
}

class ViewChoiceTest : public fixture::RecordFiles {
 protected:
  // K-1 and K-2 twice each (K-1's later run first in the file, K-2's first
  // broken off), L-3 once and in a rehearsal, a run without a candidate, a
  // run without a start line; pc-1 and pc-2. Times in UTC; in the zone,
  // an hour later.
  void SetUp() override {
    RecordFiles::SetUp();
    std::vector<std::string> l;
    auto add = [&](const std::vector<std::string>& lines) {
      l.insert(l.end(), lines.begin(), lines.end());
    };
    Run2 a2("a2"), a1("a1"), b1("b1"), b2("b2"), c1("c1"), c2("c2"), d1("d1"), e("e");
    add(finished(a2.on("pc-2"), "K-1", "2026-12-10T08:00:00Z", 3));
    add(finished(a1, "K-1", "2026-12-01T08:00:00Z", 2));
    add(finished(b1, "K-2", "2026-12-09T22:30:00Z", 1, "break"));
    add(finished(b2.on("pc-2"), "K-2", "2026-12-10T09:00:00Z", 4));
    add(finished(c1, "L-3", "2026-12-10T22:59:59Z", 5));
    add(finished(c2.rehearsal(), "L-3", "2026-12-11T08:00:00Z", 6));
    add(finished(d1, "", "2026-12-11T09:00:00Z", 7));
    e.start();
    add({e.countdown(), e.item(1, true)});
    path_ = file("runs.jsonl", joined(l));
  }
  ReportRequest request() const {
    ReportRequest r;
    r.files = {path_};
    return r;
  }
  std::string path_;
};

TEST_F(ViewChoiceTest, EachFilterAndTogether) {
  InZone zone(kCentralEurope);
  struct Case {
    const char* name;
    std::optional<std::string> since, until, host, prefix;
    bool first;
    const char* runs;    // the runs of the table, in the record's order
    const char* header;  // what the table's header says
  };
  const std::nullopt_t none = std::nullopt;
  const Case cases[] = {
      {"nothing", none, none, none, none, false, "a2 a1 b1 b2 c1 c2 d1 e", ""},
      // Days in the zone: 2026-12-10 begins at 2026-12-09T23:00:00Z.
      {"since a day", "2026-12-10", none, none, none, false, "a2 b2 c1 c2 d1",
       "Vyber behu: zacatek od 2026-12-10 (cas CET/CEST). Vybrano 5 z 8 behu.\n\n"},
      {"until a day, the whole day", none, "2026-12-09", none, none, false, "a1 b1",
       "Vyber behu: zacatek do 2026-12-09 (cely den) (cas CET/CEST). Vybrano 2 z 8 "
       "behu.\n\n"},
      {"one day", "2026-12-10", "2026-12-10", none, none, false, "a2 b2 c1", nullptr},
      {"until a minute takes all of it", none, "2026-12-10T23:59", none, none, false,
       "a2 a1 b1 b2 c1", nullptr},
      {"until the minute before", none, "2026-12-10T23:58", none, none, false, "a2 a1 b1 b2",
       nullptr},
      {"since a time, a blank for the T", "2026-12-09 23:30", none, none, none, false,
       "a2 b1 b2 c1 c2 d1", nullptr},
      {"since a second", "2026-12-09T23:30:01", none, none, none, false, "a2 b2 c1 c2 d1", nullptr},
      {"a machine", none, none, "pc-2", none, false, "a2 b2",
       "Vyber behu: pocitac 'pc-2'. Vybrano 2 z 8 behu.\n\n"},
      {"a machine no run has", none, none, "pc-9", none, false, "", nullptr},
      {"a class", none, none, none, "K-", false, "a2 a1 b1 b2",
       "Vyber behu: ID uchazece zacina 'K-'. Vybrano 4 z 8 behu.\n\n"},
      {"a class on a machine", none, none, "pc-1", "K-", false, "a1 b1", nullptr},
      // The first run of each candidate that is a test's result: K-2's
      // first broke off, L-3's second is a rehearsal; no candidate, no
      // start line: no one's first.
      {"first", none, none, none, none, true, "a1 b2 c1",
       "Vyber behu: jen prvni uplny beh kazdeho uchazece. Vybrano 3 z 8 behu.\n\n"},
      // A filter never makes a second run a first.
      {"first since a day", "2026-12-10", none, none, none, true, "b2 c1", nullptr},
      {"everything", "2026-12-01", "2026-12-31", "pc-2", "K-2", true, "b2",
       "Vyber behu: zacatek od 2026-12-01 do 2026-12-31 (cely den) (cas CET/CEST); pocitac "
       "'pc-2'; ID uchazece zacina 'K-2'; jen prvni uplny beh kazdeho uchazece. Vybrano 1 z 8 "
       "behu.\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRequest r = request();
    r.since = c.since;
    r.until = c.until;
    r.host = c.host;
    r.candidatePrefix = c.prefix;
    r.first = c.first;
    ASSERT_EQ(reportRequestProblem(r), "");
    r.csv = true;
    fixture::Printed p = reportOf(r);
    ASSERT_EQ(p.status, 0) << p.err;
    std::string runs;
    for (const auto& row : csvRows(p.out)) runs += (runs.empty() ? "" : " ") + row.at("run");
    EXPECT_EQ(runs, c.runs);
    // The same runs in every view: the answers (as they come, or after the
    // pass for --first), the groups, the item statistics.
    std::size_t items = 0;
    for (const auto& row : csvRows(p.out)) items += std::stoul(row.at("answered"));
    r.answers = true;
    EXPECT_EQ(csvRows(reportOf(r).out).size(), items);
    r.answers = false;
    r.groups = true;
    EXPECT_EQ(csvRows(reportOf(r).out).size(), 8 * csvRows(p.out).size());
    r.groups = false;
    // For people, the header says what was filtered.
    r.csv = false;
    p = reportOf(r);
    if (c.header != nullptr) {
      EXPECT_EQ(p.out.substr(0, p.out.find("Beh ")), c.header);
    }
    r.answers = true;
    p = reportOf(r);
    EXPECT_EQ(p.out.find("Vyber behu: ") == 0, c.since || c.until || c.host || c.prefix || c.first)
        << p.out;
  }
}

TEST_F(ViewChoiceTest, TheItemStatisticsUseOnlyTheRunsInView) {
  ReportRequest r = request();
  r.items = true;
  r.csv = true;
  auto used = [&] {
    for (const auto& row : csvRows(reportOf(r).out)) {
      if (row.at("part") == "used") return row.at("runs");
    }
    return std::string("none");
  };
  // The broken-off run, the rehearsal and the run without a start left out.
  EXPECT_EQ(used(), "5");
  r.candidatePrefix = "K-";
  EXPECT_EQ(used(), "3");
  // Runs out of view are not "left out": they are not there.
  std::string out = reportOf(r).out;
  EXPECT_NE(out.find("left-out,,,1,"), std::string::npos) << out;  // b1's break alone
}

TEST_F(ViewChoiceTest, RetakesAreNumberedByTheirStart) {
  ReportRequest r = request();
  r.csv = true;
  std::map<std::string, std::string> take;
  for (const auto& row : csvRows(reportOf(r).out)) take[row.at("run")] = row.at("take");
  // K-1's later run comes first in the record; a rehearsal is no retake.
  const std::map<std::string, std::string> want = {{"a1", "1"}, {"a2", "2"}, {"b1", "1"},
                                                   {"b2", "2"}, {"c1", ""},  {"c2", ""},
                                                   {"d1", ""},  {"e", ""}};
  EXPECT_EQ(take, want);
  // The text shows the column only when some candidate in view has more
  // than one run; a filter keeps the numbers of the whole record.
  r.csv = false;
  EXPECT_NE(reportOf(r).out.find("Pokus"), std::string::npos);
  r.host = "pc-2";
  std::string out = reportOf(r).out;
  EXPECT_NE(out.find("Pokus"), std::string::npos);
  EXPECT_NE(out.find("K-1          2"), std::string::npos) << out;
  r.host = std::nullopt;
  r.candidatePrefix = "L-";
  EXPECT_EQ(reportOf(r).out.find("Pokus"), std::string::npos);
}

TEST(FilterTimeTest, TheFormsOfADate) {
  struct Case {
    const char* text;
    bool good;
    int lasts;
    const char* wall;  // as plain text
  };
  const Case cases[] = {
      {"2026-12-24", true, 86400, "2026-12-24 00:00:00"},
      {"2026-12-24T10:30", true, 60, "2026-12-24 10:30:00"},
      {"2026-12-24 10:30:15", true, 1, "2026-12-24 10:30:15"},
      {"2024-02-29", true, 86400, "2024-02-29 00:00:00"},
      {"2026-02-29", false, 0, ""},
      {"2026-13-01", false, 0, ""},
      {"2026-12-24T24:00", false, 0, ""},
      {"2026-12-24T10:60", false, 0, ""},
      {"2026-12-24T10:30Z", false, 0, ""},
      {"2026-12-24T10:30:00+01:00", false, 0, ""},
      {"2026-12-24T10", false, 0, ""},
      {"24.12.2026", false, 0, ""},
      {"1899-12-31", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<FilterTime> t = parseFilterTime(c.text);
    ASSERT_EQ(t.has_value(), c.good);
    if (!t) continue;
    EXPECT_EQ(t->lastsSeconds, c.lasts);
    EXPECT_EQ((Timestamp{t->wall(), 0, true}.plainText()), c.wall);
  }
}

TEST(TableZoneTest, WallClocksAndInstantsInTheMachinesZone) {
  InZone zone(kCentralEurope);
  const TableZone& z = tableZone();
  // Winter and summer.
  constexpr std::int64_t kChristmasEve = 1798066800;  // 2026-12-23T23:00:00Z
  EXPECT_EQ(z.of(Timestamp::utcAt(kChristmasEve)).plainText(), "2026-12-24 00:00:00");
  EXPECT_EQ(z.of(Timestamp::utcAt(kChristmasEve)).offsetText(), "+01:00");
  EXPECT_EQ(z.of(Timestamp::utcAt(1782000000)).offsetText(), "+02:00");  // 2026-06-21
  EXPECT_EQ(z.name(), "CET/CEST");
  // A summer day begins an hour earlier in UTC.
  std::optional<FilterTime> summer = parseFilterTime("2026-06-21");
  ASSERT_TRUE(summer);
  EXPECT_EQ(z.instantOf(summer->wall()), 1782000000 - 2 * 3600);
  std::optional<FilterTime> t = parseFilterTime("2026-12-24");
  ASSERT_TRUE(t);
  EXPECT_EQ(z.instantOf(t->wall()), kChristmasEve);
  InZone utc("UTC0");
  EXPECT_EQ(tableZone().instantOf(t->wall()), kChristmasEve + 3600);
  EXPECT_EQ(TableZone(true).instantOf(t->wall()), kChristmasEve + 3600);
  EXPECT_EQ(TableZone(true).name(), "UTC");
}

}  // namespace
}  // namespace dozovu::report
