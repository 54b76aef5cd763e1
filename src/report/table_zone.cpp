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
  name_ = summer.empty() || summer == standard ? standard : standard + "/" + summer;
  if (name_.empty()) name_ = "mistni cas";
}

Timestamp TableZone::of(const Timestamp& t) const {
  std::int64_t at = t.utcSeconds();
  if (utc_) return Timestamp::utcAt(at);
  auto seconds = static_cast<std::time_t>(at);
  std::tm tm{};
  if (localtime_r(&seconds, &tm) == nullptr) return Timestamp::utcAt(at);
  // The wall clock to the second, even where the zone's offset has seconds.
  Timestamp local{at + tm.tm_gmtoff, static_cast<int>(tm.tm_gmtoff / 60), false};
  return local;
}

const TableZone& tableZone() {
  if (!current()) current() = std::make_unique<TableZone>(false);
  return *current();
}

void setTableZone(bool utc) {
  current() = std::make_unique<TableZone>(utc);
}

}  // namespace dozovu::report
