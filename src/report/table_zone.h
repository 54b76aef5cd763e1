#pragma once
// The zone the report's tables show times in: this machine's, by the C
// library's rules (TZ, else /etc/localtime). Whatever turns a time into a
// wall clock for people (a sheet's date), or a wall clock into a time (the
// filters' dates), asks here, so that they all mean the same zone.
#include <cstdint>
#include <string>

#include "report/timestamp.h"

namespace dozovu::report {

class TableZone {
 public:
  // The instant `utcSeconds` on the zone's wall clock, with its offset.
  Timestamp at(std::int64_t utcSeconds) const;
  // The instant at which the zone's wall clock shows `wall` (seconds since
  // 1970-01-01T00:00:00 of the wall clock). A time the clocks skip counts as
  // the C library's mktime takes it, one the clocks show twice as one of
  // the two.
  std::int64_t instantOf(std::int64_t wall) const;
  // The zone for people at an instant: its abbreviation and offset,
  // "CET, UTC+01:00", or "UTC".
  std::string nameAt(std::int64_t utcSeconds) const;
};

const TableZone& tableZone();

}  // namespace dozovu::report
