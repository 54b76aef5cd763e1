/*
 * Turns fixed-form ISO 8601 text into second counts and back. The three parsers check the length
 * and their own punctuation, then share wallOf() for the date and time. All the text writers but
 * offsetText() start from civil(), which splits `wall` into calendar fields. `wall` belongs to the
 * stamp's own clock, so two stamps with different offsets compare as instants only through
 * utcSeconds().
 */
#include "report/timestamp.h"

#include <algorithm>
#include <chrono>

#include "report/report_text.h"

namespace dozovu::report {
namespace {

using namespace std::chrono;

// Two digits at `at`, or -1.
int twoDigits(std::string_view text, std::size_t at) {
  char a = text[at];
  char b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// "YYYY-MM-DDTHH:MM:SS" at the front of `text` (which is long enough), as
// seconds since 1970 of its own clock.
std::optional<std::int64_t> wallOf(std::string_view text) {
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  int hi = twoDigits(text, 0);
  int lo = twoDigits(text, 2);
  int mon = twoDigits(text, 5);
  int d = twoDigits(text, 8);
  int h = twoDigits(text, 11);
  int m = twoDigits(text, 14);
  int s = twoDigits(text, 17);
  // `hi < 19` refuses years before 1900 and also the -1 of a non-digit. Month and day are only
  // checked for digits here; date.ok() below refuses month 13 or 30 February.
  if (hi < 19 || lo < 0 || mon < 0 || d < 0 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
      s > 59)
    return std::nullopt;
  year_month_day date{year{hi * 100 + lo}, month{static_cast<unsigned>(mon)},
                      day{static_cast<unsigned>(d)}};
  if (!date.ok()) return std::nullopt;
  // Negative before 1970. 1970-01-02T00:00:01 is day 1, so 86400 + 1 = 86401.
  std::int64_t days = sys_days(date).time_since_epoch().count();
  return days * 86400 + std::int64_t{h * 3600 + m * 60 + s};
}

std::string twoDigitText(int n) {
  std::string t = integerText(n);
  return t.size() < 2 ? "0" + t : t;
}

}  // namespace

Timestamp Timestamp::utcAt(std::int64_t utcSeconds) {
  return Timestamp{utcSeconds, 0, true};
}

// Goes through UTC, so an offset the stamp already has is taken off first: 11:00+01:00 shifted to
// 120 becomes 12:00+02:00. The result is not marked `utc` even for offset 0, so isoText() ends it
// in "+00:00", not "Z".
Timestamp Timestamp::shiftedTo(int offset) const {
  return Timestamp{utcSeconds() + std::int64_t{offset} * 60, offset, false, millis};
}

Timestamp::Civil Timestamp::civil() const {
  // Rounds down, where plain division would round towards zero. For wall = -1, (-1 - 86399) /
  // 86400 = -1 and rest = 86399: 23:59:59 on 1969-12-31.
  std::int64_t days = wall >= 0 ? wall / 86400 : (wall - 86399) / 86400;
  std::int64_t rest = wall - days * 86400;
  year_month_day date{sys_days{std::chrono::days{days}}};
  return Civil{static_cast<int>(date.year()),
               static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())),
               static_cast<int>(rest / 3600),
               static_cast<int>(rest / 60 % 60),
               static_cast<int>(rest % 60)};
}

std::string Timestamp::plainText() const {
  Civil c = civil();
  return integerText(c.year) + "-" + twoDigitText(c.month) + "-" + twoDigitText(c.day) + " " +
         twoDigitText(c.hour) + ":" + twoDigitText(c.minute) + ":" + twoDigitText(c.second);
}

std::string Timestamp::offsetText() const {
  if (utc) return "UTC";
  // The sign is written apart, so that neither part carries its own: -90 gives 1 and 30, "-01:30".
  int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return std::string(offsetMinutes < 0 ? "-" : "+") + twoDigitText(a / 60) + ":" +
         twoDigitText(a % 60);
}

std::string Timestamp::isoText() const {
  std::string text = plainText();
  // Position 10 is the space of plainText() only while the year has four digits.
  text[10] = 'T';
  if (millis >= 0) {
    std::string ms = integerText(millis);
    // Zeros up to three digits, 7 as ".007". The min() keeps the unsigned subtraction from
    // wrapping on longer text.
    text += "." + std::string(3 - std::min<std::size_t>(3, ms.size()), '0') + ms;
  }
  return text + (utc ? "Z" : offsetText());
}

std::optional<Timestamp> parseUtcStamp(std::string_view text) {
  // The length is tested first: text[19] and wallOf() index without bounds checks.
  if (text.size() != 20 || text[19] != 'Z') return std::nullopt;
  std::optional<std::int64_t> wall = wallOf(text);
  if (!wall) return std::nullopt;
  return Timestamp{*wall, 0, true};
}

std::optional<Timestamp> parseLocalStamp(std::string_view text) {
  if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':')
    return std::nullopt;
  std::optional<std::int64_t> wall = wallOf(text);
  int h = twoDigits(text, 20);
  int m = twoDigits(text, 23);
  if (!wall || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  // The sign covers hours and minutes together: "-01:30" is -(60 + 30) = -90.
  int offset = (h * 60 + m) * (text[19] == '-' ? -1 : 1);
  return Timestamp{*wall, offset, false};
}

std::optional<Timestamp> parseReceivedStamp(std::string_view text) {
  if (text.size() == 20) return parseUtcStamp(text);
  if (text.size() != 24 || text[19] != '.' || text[23] != 'Z') return std::nullopt;
  std::optional<std::int64_t> wall = wallOf(text);
  // ".250" is read as 2 and 50, so 2 * 100 + 50 = 250. A non-digit here falls outside 0 to 9 and
  // is refused below.
  int hundreds = text[20] - '0';
  int rest = twoDigits(text, 21);
  if (!wall || hundreds < 0 || hundreds > 9 || rest < 0) return std::nullopt;
  return Timestamp{*wall, 0, true, static_cast<std::int16_t>(hundreds * 100 + rest)};
}

}  // namespace dozovu::report
