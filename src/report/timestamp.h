#pragma once
// The record's time stamps, ISO 8601 to the second: "2026-12-24T10:00:00Z"
// in UTC, "2026-12-24T11:00:00+01:00" as local time with its UTC offset.
// Kept as numbers (a report holds one of each per run) and written back in
// the same form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dozovu::report {

struct Timestamp {
  // Seconds since 1970-01-01T00:00:00 of the clock the stamp was read from:
  // UTC for a "...Z" stamp, the local wall clock for one with an offset.
  std::int64_t wall = 0;
  int offsetMinutes = 0;  // east of UTC; 0 for UTC
  bool utc = true;
  std::int16_t millis = -1;  // the milliseconds, where the stamp has them (received); -1: none

  bool operator==(const Timestamp&) const = default;

  // A UTC stamp of an instant.
  static Timestamp utcAt(std::int64_t utcSeconds);
  std::int64_t utcSeconds() const { return wall - std::int64_t{offsetMinutes} * 60; }
  // The same instant on the wall clock `offsetMinutes` east of UTC.
  Timestamp shiftedTo(int offsetMinutes) const;

  // "2026-12-24T10:00:00Z" or "2026-12-24T11:00:00+01:00", as the record has
  // it ("2026-12-24T10:00:00.250Z" with milliseconds).
  std::string isoText() const;
  // "2026-12-24 11:00:00", for people.
  std::string plainText() const;
  // "+01:00", or "UTC".
  std::string offsetText() const;

  struct Civil {
    int year, month, day, hour, minute, second;
  };
  Civil civil() const;
};

// A UTC stamp of exactly the form "YYYY-MM-DDTHH:MM:SSZ", years 1900 to
// 9999, a real date and time; none otherwise.
std::optional<Timestamp> parseUtcStamp(std::string_view text);
// A local stamp of exactly the form "YYYY-MM-DDTHH:MM:SS+HH:MM" (or -HH:MM),
// the offset below a day (the writer writes any zone whose offset it can
// write so, and others as UTC, +00:00); none otherwise.
std::optional<Timestamp> parseLocalStamp(std::string_view text);
// A receipt time as a class server stamps it, "YYYY-MM-DDTHH:MM:SS.mmmZ",
// or without the milliseconds; none otherwise.
std::optional<Timestamp> parseReceivedStamp(std::string_view text);

}  // namespace dozovu::report
