#pragma once
// The text functions used to judge typed answers, and the number text of
// TextConsole::writeNumber. Plain functions on byte strings (CP437 bytes):
// no screen effect, no safe point.
#include <string>
#include <string_view>

#include "console/error_stop.h"

namespace dozovu {

// Value of the leading number of the text; what follows it is ignored.
// Leading blanks, tabs and line feeds are skipped. Decimal: optional sign
// directly before the digits or the point, whole digits, optional "." and
// fraction digits, optional E/e/D/d exponent right after them. 0 when there is
// no digit, more than 18 digits (leading zeros counted), an exponent marker
// without exponent digits, an exponent above 324 in magnitude, or
// exponent - fraction digits outside -306..306. The digits as an integer times
// that power of ten, computed in long double, so "2.50" and "25E-1" are exactly
// 2.5. A value beyond the double range ("1000e306") gives infinity.
// Radix: "&H" hex, "&O"/"&Q" octal, "&B" binary (either case), "&" followed by
// any other byte octal from that byte on; digits are read while valid; the
// result is 16-bit two's complement ("&HFFFF" is -1); 0 when there is no valid
// digit or the value exceeds 65535. Never fails.
double numericValue(std::string_view text);

// a..z become A..Z; every other byte stays.
std::string upperCase(std::string_view text);

// The text with every letter that bears a mark as the letter without it
// (é, byte 130, as e; ü as u): the keys of typed answers have no marks, so
// an answer is judged so. Bytes of no such letter (æ, ß) stay.
std::string withoutMarks(std::string_view text);

// The text without the blanks at either end (list entries are padded to
// the list's width; their words are what counts).
std::string trimmed(std::string_view text);

// Byte-wise unsigned comparison; a prefix is less than the longer text.
// Returns <0, 0 or >0.
int compareTexts(std::string_view a, std::string_view b);

// The next three are text functions of the console that no item's rule
// calls today; they are kept, with their range checks, for rules to come,
// and only the tests use them now.

// The last n bytes (the whole text when n >= length). n < 0: RangeError.
std::string lastBytes(std::string_view text, long n, CallSite where = CallSite::here());

// Code 0..255 of the first byte. Empty text: RangeError.
int firstByteCode(std::string_view text, CallSite where = CallSite::here());

// The one-byte text of a code 0..255. Other codes: RangeError.
std::string byteText(long code, CallSite where = CallSite::here());

// The number text written by writeNumber: sign place ("-" for a negative
// value, else a blank, so zero and -0.0 give " 0 "), the digits, one blank.
// Whole numbers below 1e16 in magnitude: all their digits, no point (" 100 ").
// Others are rounded to 16 significant digits and written with a point,
// trailing zeros dropped, the point too when nothing follows it, and no
// leading zero below 1 (" .5 "). Where that plain form would need more than
// 16 digits (magnitude 1e16 and up, or leading zeros after the point plus the
// significant digits above 16) the exponent form is used: one digit, the
// other significant digits after a point if any, "E", the exponent's sign and
// at least two exponent digits: "1.5E+20", "-1E-17", "3.333333333333333E-02".
// Infinity and NaN, which the program never writes, give " INF "/"-INF " and
// " NAN ".
std::string numberText(double value);

}  // namespace dozovu
