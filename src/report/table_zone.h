#pragma once
// The one zone the report's views for people show every time in, so that
// runs from machines of different zones can be compared: the zone of the
// machine the report runs on (its TZ), or UTC with --utc. The CSV and the
// workbook keep each run's own local time and offset beside UTC instead.
// The filters' dates are wall-clock times of the same zone.
#include <cstdint>
#include <string>

#include "report/timestamp.h"

namespace dozovu::report {

class TableZone {
 public:
  explicit TableZone(bool utc);
  bool utc() const { return utc_; }
  // The instant `t` on this zone's wall clock (with the offset it had then).
  Timestamp of(const Timestamp& t) const;
  // For a header: "UTC", or the zone's names ("CET/CEST").
  const std::string& name() const { return name_; }
  // The instant (UTC seconds) at which this zone's wall clock shows `wall`
  // (seconds since 1970-01-01T00:00:00 of the wall clock). A time the
  // clocks skip counts as the C library's mktime takes it, one they show
  // twice as one of the two.
  std::int64_t instantOf(std::int64_t wall) const;

 private:
  bool utc_;
  std::string name_;
};

// The zone of the views for people of this report (local until told).
const TableZone& tableZone();
// Set once, from --utc, before anything is printed.
void setTableZone(bool utc);

}  // namespace dozovu::report
