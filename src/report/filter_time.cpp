/*
 * Reads a date or time by fixed character positions: the length selects one of three forms, and
 * each longer form adds fields to the shorter one and narrows lastsSeconds.
 */
#include "report/filter_time.h"

#include <chrono>

namespace dozovu::report {
namespace {

// The number of `digits` digits at `at`, or -1.
int digitsAt(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return -1;
  int n = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

std::optional<FilterTime> parseFilterTime(std::string_view text) {
  // YYYY-MM-DD, then [T or blank]HH:MM, then :SS.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  FilterTime t;
  t.year = digitsAt(text, 0, 4);
  t.month = digitsAt(text, 5, 2);
  t.day = digitsAt(text, 8, 2);
  // Also catches the -1 of digitsAt, so the casts to unsigned below never see a negative number.
  if (t.year < 1900 || t.month < 0 || t.day < 0 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  using namespace std::chrono;
  year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                      day{static_cast<unsigned>(t.day)}};
  // Refuses days the calendar lacks, and a month or day of 0: 2026-02-30 fails, 2028-02-29 passes.
  if (!date.ok()) return std::nullopt;
  // Counted from the epoch, so 1970-01-02 gives 1.
  t.days = sys_days(date).time_since_epoch().count();
  t.lastsSeconds = 86400;
  if (text.size() == 10) return t;
  t.hour = digitsAt(text, 11, 2);
  t.minute = digitsAt(text, 14, 2);
  if ((text[10] != 'T' && text[10] != ' ') || text[13] != ':' || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59)
    return std::nullopt;
  t.lastsSeconds = 60;
  if (text.size() == 16) return t;
  t.second = digitsAt(text, 17, 2);
  // A leap second written as :60 is refused too.
  if (text[16] != ':' || t.second < 0 || t.second > 59) return std::nullopt;
  t.lastsSeconds = 1;
  return t;
}

}  // namespace dozovu::report
