#pragma once
// Text as the report prints it. Outside text (a record can be edited by
// anyone) reaches a terminal only through the record's printable(), which
// makes control characters (C0, DEL, C1), the characters that turn the
// direction of text and bytes that are not UTF-8 '?'; CSV and workbook
// cells keep the record's text exactly, except control characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace dozovu::report {

// The record's text for a CSV or workbook cell: exactly as it is, except
// that C0 and C1 controls (which no writer produces) become '?'.
std::string cellText(std::string_view text);

// RFC 4180: quoted when the field holds a comma, a quote or a line break.
void appendCsvField(std::string& out, std::string_view field);

// Numbers as text, every conversion checked: a value that cannot be
// written (not finite, or a conversion error) throws std::range_error. The
// readers check values finite and in range before they are stored, so this
// is a fault of the program, never of the record.
std::string shortestText(double value);  // the shortest text that reads back, "2331.2"
std::string fixedText(double value, int decimals);
std::string integerText(std::int64_t value);
// Seconds of test time as minutes and seconds, "38:51" (rounded to the
// second); values beyond 10^7 seconds throw std::range_error.
std::string clockText(double seconds);

}  // namespace dozovu::report
