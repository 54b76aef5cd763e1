/*
 * Converts between byte strings and doubles and does the small byte-by-byte string work around
 * that. numericValue reads a number from the start of a text, handing anything after "&" to
 * radixValue and scaling decimal digits through the table in powerOfTen; malformed input gives 0
 * rather than an error. numberText goes the other way and shows at most 16 significant digits.
 * Functions that take a call site pass it to throwRangeError when an argument is out of range. The
 * only state kept is two constant tables, each built on first use.
 */
#include "console/text_functions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/error_stop.h"
#include "console/glyphs.h"
#include "console/latin_letters.h"

namespace dozovu {
namespace {

constexpr int kMaxDigits = 18;         // whole part and fraction together
constexpr int kMaxExponentRead = 324;  // an exponent beyond this gives 0
// Also the last index of the table in powerOfTen, which checks nothing itself; numericValue must
// test the power against this first.
constexpr int kMaxPower = 306;         // |exponent - fraction digits|

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// 10^k for k = 0..kMaxPower in long double. strtold rounds correctly, so the
// powers up to 10^27 (those long double holds exactly) are exact; the rest are
// the nearest long double.
long double powerOfTen(int k) {
  static const std::array<long double, kMaxPower + 1> table = [] {
    std::array<long double, kMaxPower + 1> t{};
    for (int i = 0; i <= kMaxPower; ++i) {
      t[static_cast<std::size_t>(i)] = std::strtold(("1e" + std::to_string(i)).c_str(), nullptr);
    }
    return t;
  }();
  return table[static_cast<std::size_t>(k)];
}

// Knows nothing of the base: "9" gives 9 even in octal text, so the caller must also compare the
// result with its base.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text after the "&".
double radixValue(std::string_view text) {
  if (text.empty()) return 0;
  int base = 8;
  std::size_t i = 1;
  switch (text[0]) {
    case 'H':
    case 'h':
      base = 16;
      break;
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      base = 8;
      break;
    case 'B':
    case 'b':
      base = 2;
      break;
    default:  // "&17": octal from this byte on
      i = 0;
      break;
  }
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    int d = digitValue(text[i]);
    if (d < 0 || d >= base) break;
    anyDigit = true;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    // Testing after each digit also keeps the next step inside 32 bits: at most 65535 * 16 + 15.
    if (value > 65535) return 0;  // more digits only make it larger
  }
  if (!anyDigit) return 0;
  // The upper half of the 16-bit range reads as negative: "&H7FFF" gives 32767, "&H8000" gives
  // -32768 and "&HFFFF" gives -1.
  return value >= 32768 ? static_cast<double>(static_cast<int>(value) - 65536)
                        : static_cast<double>(value);
}

}  // namespace

double numericValue(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  // Tested before the sign, so "-&H10" does not get here; it finds no decimal digit after the sign
  // and gives 0.
  if (i < n && text[i] == '&') return radixValue(text.substr(i + 1));

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // All digits are counted, even past the limit, since too many means 0.
  std::uint64_t digits = 0;
  int digitCount = 0;
  int fractionCount = 0;
  auto takeDigit = [&](char c) {
    // Leading zeros count towards the limit too, so a 1 written with 18 zeros before it gives 0.
    if (digitCount < kMaxDigits) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    ++digitCount;
  };
  while (i < n && isDigit(text[i])) takeDigit(text[i++]);
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) {
      takeDigit(text[i++]);
      ++fractionCount;
    }
  }
  if (digitCount == 0 || digitCount > kMaxDigits) return 0;

  // The digits were gathered as one whole number, so the point becomes a power of ten: "1.25E3" is
  // 125 with power -2 + 3 = 1, giving 1250.
  int power = -fractionCount;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    int exponent = 0;
    bool anyExponentDigit = false;
    while (i < n && isDigit(text[i])) {
      exponent = exponent * 10 + (text[i++] - '0');
      anyExponentDigit = true;
      // Inside the loop so that a long run of digits cannot overflow the int. The sign plays no
      // part: "1E400" gives 0, not infinity.
      if (exponent > kMaxExponentRead) return 0;
    }
    // An exponent letter without digits voids the whole number: "5E" gives 0, while "5X" gives 5
    // because other trailing text is ignored.
    if (!anyExponentDigit) return 0;
    power += exponentNegative ? -exponent : exponent;
  }
  if (power < -kMaxPower || power > kMaxPower) return 0;

  // 18 digits fit a 64-bit mantissa exactly. Dividing by an exact power of
  // ten (rather than multiplying by an inexact 10^-k) keeps "2.5", "25E-1" and
  // ".25e1" all exactly 2.5.
  long double value = static_cast<long double>(digits);
  value = power >= 0 ? value * powerOfTen(power) : value / powerOfTen(-power);
  if (negative) value = -value;
  return static_cast<double>(value);  // beyond the double range: infinity
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string withoutMarks(std::string_view text) {
  // Per byte: its base letter where its glyph is a letter with a mark.
  static const std::array<char, 256> kBase = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::optional<char> base = baseLetterOf(glyphOf(static_cast<std::uint8_t>(b)));
      t[static_cast<std::size_t>(b)] = base ? *base : static_cast<char>(b);
    }
    return t;
  }();
  std::string out(text);
  // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
  for (char& c : out) c = kBase[static_cast<unsigned char>(c)];
  return out;
}

// Strips spaces only; tabs and line ends stay.
std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Returns -1, 0 or 1. Bytes compare as unsigned, so 128 and up sort after ASCII; when one text
// begins the other, the shorter comes first.
int compareTexts(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string lastBytes(std::string_view text, long n, CallSite where) {
  // Must precede the cast, which would turn a negative count into a huge one and return the whole
  // text.
  if (n < 0) throwRangeError(where);
  const auto count = static_cast<unsigned long>(n);
  if (count >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - count));
}

int firstByteCode(std::string_view text, CallSite where) {
  if (text.empty()) throwRangeError(where);
  return static_cast<unsigned char>(text[0]);
}

std::string byteText(long code, CallSite where) {
  if (code < 0 || code > 255) throwRangeError(where);
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

// The first character is the sign or a blank and the last is a blank: 5 gives " 5 ", -5 gives "-5
// ".
std::string numberText(double value) {
  std::string out(value < 0 ? "-" : " ");  // -0.0 is not below 0: " 0 "
  const double magnitude = std::fabs(value);

  if (std::isnan(value)) return out + "NAN ";
  if (std::isinf(value)) return out + "INF ";

  // Below 1e16 a whole value fits long long, so its digits come out exactly without the rounding
  // below.
  if (magnitude < 1e16 && magnitude == std::trunc(magnitude)) {
    return out + std::to_string(static_cast<long long>(magnitude)) + " ";
  }

  // 16 significant digits, d.ddddddddddddddde+X, correctly rounded.
  char buffer[40];
#if defined(__cpp_lib_to_chars)
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15)
          .ptr;
#else
  // Where the C++ library lacks floating-point to_chars (the WebAssembly
  // build), the C library's printf rounds correctly and gives the same digits.
  const int length = std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  const char* end = buffer + length;
#endif
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits;
  digits += scientific[0];
  // Skips the point at index 1, leaving bare digits: 12.5 becomes "125" with exponent 1 once the
  // trailing zeros are dropped.
  digits += scientific.substr(2, e - 2);
  int exponent = 0;
  const char* exponentStart = buffer + e + 1;
  // from_chars accepts a minus sign but not a plus.
  if (*exponentStart == '+') ++exponentStart;
  std::from_chars(exponentStart, end, exponent);

  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int significant = static_cast<int>(digits.size());

  if (exponent >= 0 && exponent < 16) {
    const auto wholeCount = static_cast<std::size_t>(exponent) + 1;
    // Rounding to 16 digits can remove the fraction, and trimming then takes zeros of the whole
    // part, which are put back here: 1000000000000000.25 leaves "1" with exponent 15 and gets 15
    // zeros.
    if (digits.size() <= wholeCount) {
      out += digits;
      out.append(wholeCount - digits.size(), '0');
    } else {
      out += digits.substr(0, wholeCount);
      out += '.';
      out += digits.substr(wholeCount);
    }
  } else if (exponent < 0 && (-exponent - 1) + significant <= 16) {
    // No zero before the point: 0.05 has digits "5" and exponent -2, giving " .05 ". This form is
    // used while at most 16 places follow the point.
    out += '.';
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // 1/30 would need 17 places, so it becomes " 3.333333333333333E-02 ".
    out += digits[0];
    if (significant > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int absExponent = exponent < 0 ? -exponent : exponent;
    // At least two exponent digits: 1e16 gives " 1E+16 ", 1e300 gives " 1E+300 ".
    if (absExponent < 10) out += '0';
    out += std::to_string(absExponent);
  }
  return out + " ";
}

}  // namespace dozovu
