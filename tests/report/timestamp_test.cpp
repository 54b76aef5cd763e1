/*
 * Checks the reading of the record's two stamp forms, UTC with Z and local with an offset, and the
 * arithmetic between them. A table of texts goes through the parser each row names, and every
 * accepted one must be written back unchanged. The second test then starts from parsed stamps and
 * compares instants, wall clocks and offsets after a shift to another zone.
 */
#include "report/timestamp.h"

#include <gtest/gtest.h>

namespace dozovu::report {
namespace {

TEST(TimestampTest, StampsOfTheRecordsFormOnly) {
  struct Case {
    const char* text;
    bool local;  // parsed as local (with offset) rather than UTC
    bool good;
  };
  // Each parser takes its own form only: the rows near the end hand a well-formed Z stamp to the
  // local parser and an offset stamp to the UTC one, and both are refused.
  const Case cases[] = {
      {"2026-12-24T10:00:00Z", false, true},
      {"1970-01-01T00:00:00Z", false, true},
      {"2028-02-29T23:59:59Z", false, true},
      {"2026-12-24T11:00:00+01:00", true, true},
      {"2026-06-24T05:30:00-04:00", true, true},
      {"2026-12-24T15:30:00+05:30", true, true},
      {"2027-02-29T10:00:00Z", false, false},  // no such day
      {"2026-13-01T10:00:00Z", false, false},  // no such month
      {"2026-12-24T24:00:00Z", false, false},  // no such hour
      {"2026-12-24T10:60:00Z", false, false},
      {"2026-12-24T10:00:60Z", false, false},
      {"1899-12-31T23:59:59Z", false, false},    // before any workbook date
      {"2026-12-24 10:00:00Z", false, false},    // blank for T
      {"2026-12-24T10:00:00", false, false},     // no zone
      {"2026-12-24T10:00:00.5Z", false, false},  // fractions are not written
      {"2026-12-24T10:00:00Z ", false, false},
      {"+2026-12-24T10:00:00Z", false, false},
      {"2026-12-24T11:00:00+1:00", true, false},
      {"2026-12-24T11:00:00+19:00", true, true},  // a zone of TZ, as written
      {"2026-12-24T11:00:00-23:59", true, true},
      {"2026-12-24T11:00:00+24:00", true, false},  // a day or more: written as UTC
      {"2026-12-24T11:00:00+01:60", true, false},
      {"2026-12-24T11:00:00Z", true, false},
      {"2026-12-24T11:00:00+01:00", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<Timestamp> t = c.local ? parseLocalStamp(c.text) : parseUtcStamp(c.text);
    // An ASSERT, so a wrong verdict ends the test at that row; the trace above names its text.
    ASSERT_EQ(t.has_value(), c.good);
    if (t) {
      // The round trip holds only if the stamp keeps its offset and its form, not just the
      // instant.
      EXPECT_EQ(t->isoText(), c.text) << "written back as read";
    }
  }
}

TEST(TimestampTest, WallClocksAndOffsets) {
  Timestamp utc = *parseUtcStamp("2026-12-24T23:30:00Z");
  EXPECT_EQ(utc.utcSeconds(), 1798155000);
  EXPECT_EQ(utc.plainText(), "2026-12-24 23:30:00");
  EXPECT_EQ(utc.offsetText(), "UTC");
  // The shift is in minutes east of UTC. It moves the wall clock, here past midnight into the next
  // day, while the instant stays the same.
  Timestamp prague = utc.shiftedTo(60);
  EXPECT_EQ(prague.isoText(), "2026-12-25T00:30:00+01:00");
  EXPECT_EQ(prague.utcSeconds(), utc.utcSeconds());
  // The sign covers hours and minutes together: -270 minutes must read -04:30, and 23:30 less 4:30
  // is 19:00.
  Timestamp west = utc.shiftedTo(-4 * 60 - 30);
  EXPECT_EQ(west.isoText(), "2026-12-24T19:00:00-04:30");
  Timestamp local = *parseLocalStamp("2026-12-24T11:00:00+01:00");
  EXPECT_EQ(local.utcSeconds(), parseUtcStamp("2026-12-24T10:00:00Z")->utcSeconds());
  // The civil fields are those of the stamp's own wall clock: hour 11, although the instant is
  // 10:00 in UTC.
  Timestamp::Civil c = local.civil();
  EXPECT_EQ(c.year, 2026);
  EXPECT_EQ(c.month, 12);
  EXPECT_EQ(c.day, 24);
  EXPECT_EQ(c.hour, 11);
  EXPECT_EQ(c.minute, 0);
  EXPECT_EQ(c.second, 0);
}

}  // namespace
}  // namespace dozovu::report
