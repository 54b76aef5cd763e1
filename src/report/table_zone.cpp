/*
 * Converts between instants and the wall clock of one zone shared by the whole report, either UTC
 * or the machine's own. The shared zone is made on first use unless setTableZone has chosen it
 * before.
 */
#include "report/table_zone.h"

#include <ctime>
#include <memory>

namespace dozovu::report {
namespace {

std::unique_ptr<TableZone>& current() {
  static std::unique_ptr<TableZone> zone;
  return zone;
}

}  // namespace

TableZone::TableZone(bool utc) : utc_(utc) {
  if (utc_) {
    name_ = "UTC";
    return;
  }
  tzset();
  std::string standard = tzname[0] != nullptr ? tzname[0] : "";
  std::string summer = tzname[1] != nullptr ? tzname[1] : "";
  // A zone without summer time may repeat its name or give none, and then one name is enough.
  name_ = summer.empty() || summer == standard ? standard : standard + "/" + summer;
  if (name_.empty()) name_ = "mistni cas";
}

Timestamp TableZone::of(const Timestamp& t) const {
  std::int64_t at = t.utcSeconds();
  if (utc_) return Timestamp::utcAt(at);
  auto seconds = static_cast<std::time_t>(at);
  std::tm tm{};
  // A time the library cannot convert is shown in UTC.
  if (localtime_r(&seconds, &tm) == nullptr) return Timestamp::utcAt(at);
  // The wall clock to the second, even where the zone's offset has seconds.
  Timestamp local{at + tm.tm_gmtoff, static_cast<int>(tm.tm_gmtoff / 60), false};
  return local;
}

std::int64_t TableZone::instantOf(std::int64_t wall) const {
  if (utc_) return wall;
  // The wall time is split as if it were UTC, only to get its calendar fields for mktime.
  Timestamp::Civil c = Timestamp{wall, 0, true}.civil();
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  // -1 leaves it to mktime whether summer time applied on that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime fails only beyond time_t's range, far from any record's years.
  return t == static_cast<std::time_t>(-1) ? wall : static_cast<std::int64_t>(t);
}

const TableZone& tableZone() {
  if (!current()) current() = std::make_unique<TableZone>(false);
  return *current();
}

// Replaces the zone object, so a reference taken earlier from tableZone() is no longer valid.
void setTableZone(bool utc) {
  current() = std::make_unique<TableZone>(utc);
}

}  // namespace dozovu::report
