#pragma once
// The dates and times of --since and --until, as given on the command line:
// "2026-12-24", "2026-12-24T10:30" or "2026-12-24T10:30:15" (a blank may
// stand for the T), a wall-clock time in the zone the report's tables show
// (table_zone.h), without a zone of its own.
#include <cstdint>
#include <optional>
#include <string_view>

namespace dozovu::report {

struct FilterTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // How long the time given lasts: a day, a minute or a second. --since
  // takes the runs from its start, --until those up to its end.
  int lastsSeconds = 0;
  // Days since 1970-01-01 of the date (for comparing two of them).
  std::int64_t days = 0;
  // Seconds since 1970-01-01T00:00:00 of the wall clock.
  std::int64_t wall() const {
    return days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  }
};

// None for anything else (a real date from 1900 to 9999 is needed).
std::optional<FilterTime> parseFilterTime(std::string_view text);

}  // namespace dozovu::report
