#include "report/table_zone.h"

#include <ctime>

namespace dozovu::report {
namespace {

struct std::tm localAt(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  struct std::tm tm {};
  if (localtime_r(&t, &tm) == nullptr) gmtime_r(&t, &tm);
  return tm;
}

}  // namespace

Timestamp TableZone::at(std::int64_t utcSeconds) const {
  struct std::tm tm = localAt(utcSeconds);
  auto minutes = static_cast<int>(tm.tm_gmtoff / 60);
  return Timestamp::utcAt(utcSeconds).shiftedTo(minutes);
}

std::int64_t TableZone::instantOf(std::int64_t wall) const {
  Timestamp::Civil c = Timestamp{wall, 0, true}.civil();
  struct std::tm tm {};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime fails only beyond time_t's range, far from any record's years.
  return t == static_cast<std::time_t>(-1) ? wall : static_cast<std::int64_t>(t);
}

std::string TableZone::nameAt(std::int64_t utcSeconds) const {
  struct std::tm tm = localAt(utcSeconds);
  Timestamp local = at(utcSeconds);
  if (tm.tm_gmtoff == 0 && (tm.tm_zone == nullptr || std::string(tm.tm_zone) == "UTC" ||
                            std::string(tm.tm_zone) == "GMT"))
    return "UTC";
  std::string offset = "UTC" + local.offsetText();
  std::string abbreviation = tm.tm_zone != nullptr ? tm.tm_zone : "";
  // Zones without an abbreviation name themselves by their offset ("+03").
  bool named = !abbreviation.empty() && abbreviation[0] != '+' && abbreviation[0] != '-';
  return named ? abbreviation + ", " + offset : offset;
}

const TableZone& tableZone() {
  static const TableZone kZone;
  return kZone;
}

}  // namespace dozovu::report
