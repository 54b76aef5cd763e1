#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "record/record_lines.h"
#include "record/run_info.h"

namespace dozovu::record {
namespace {

using json = nlohmann::json;

// A browser's start line: the station it was named (site.json, or the
// address where the site allows it) beside the host, which stays the
// machine's; a run without one has a null station (format 3: every start
// line has the field, as it has host).
TEST(StartLineTest, TheStationOfABrowserRun) {
  struct Case {
    const char* name;
    std::optional<std::string> station;
    json want;  // the station field, or null for none
  };
  const Case cases[] = {
      {"no station", std::nullopt, nullptr},
      {"a named station", std::string("Ucebna 3"), "Ucebna 3"},
      {"UTF-8 kept as given", std::string("Učebna \"A\""), "Učebna \"A\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunInfo info;
    info.version = "9.9.9";
    info.runId = "run-1";
    info.candidate = std::string("K-1");
    info.startedUtc = "2026-01-02T03:04:05Z";
    info.startedLocal = "2026-01-02T04:04:05+01:00";
    info.station = c.station;
    info.columns = 80;
    info.rows = 25;
    info.viewport = Viewport{1000, 640};
    json line = json::parse(startLine(1, info));
    EXPECT_EQ(line["host"], nullptr);
    EXPECT_EQ(line["candidate"], "K-1");
    ASSERT_TRUE(line.contains("station")) << line.dump();
    EXPECT_EQ(line["station"], c.want) << line.dump();
  }
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

// The local time of the start line, under zones a machine may be set to:
// its time and its offset always agree, and a zone whose offset cannot be
// written as hours and minutes below a day gives UTC.
TEST(StartLineTest, LocalTimeAndOffsetAgree) {
  const std::time_t t = 1798098372;  // 2026-12-24T07:46:12Z
  struct Case {
    const char* tz;
    const char* local;
  };
  const Case cases[] = {
      {"UTC0", "2026-12-24T07:46:12+00:00"},
      {"CET-1", "2026-12-24T08:46:12+01:00"},
      {"XXX+12", "2026-12-23T19:46:12-12:00"},
      {"XXX-23:59", "2026-12-25T07:45:12+23:59"},
      {"XXX-05:45", "2026-12-24T13:31:12+05:45"},
      // An offset with seconds, and one of a day or more: UTC.
      {"XXX-14:30:45", "2026-12-24T07:46:12+00:00"},
      {"XXX-24:59:59", "2026-12-24T07:46:12+00:00"},
      {"XXX+24", "2026-12-24T07:46:12+00:00"},
  };
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(localTimeText(t), c.local);
  }
  if (before) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace dozovu::record
