// numericValue against a slow reference written differently: a state machine
// that collects the number's digits as text, then the value from strtold on
// a normalised decimal string, or strtoull for the radix forms.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/text_functions.h"

namespace {

// Each fuzz input goes through numericValue and through reference(), and the process aborts with a
// hex dump when the two disagree. reference() scans decimal text itself and hands anything that
// starts with "&" after blanks to radixReference(). Both return an untouched Reference, an exact
// 0, for text they reject, so numericValue must give 0 there too.
struct Reference {
  double value = 0;
  // The value is the correctly rounded long double of the exact number,
  // narrowed to double; numericValue may be one double step away from it
  // when it had to round a power of ten (beyond 10^27) on the way.
  bool exact = true;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// A string of zeros becomes empty, which the callers read as 0. Stripping first lets their length
// limits count only significant digits.
std::string withoutLeadingZeros(const std::string& digits) {
  std::size_t i = digits.find_first_not_of('0');
  return i == std::string::npos ? std::string() : digits.substr(i);
}

// The text after "&": a marker letter names the base and is passed over;
// any other first byte is an octal digit already (or none). The digits are
// the longest run of that base's, looked up in a string, not computed.
Reference radixReference(std::string_view rest) {
  constexpr std::string_view kMarkers = "HhOoQqBb";
  constexpr int kBases[] = {16, 16, 8, 8, 8, 8, 2, 2};
  const std::size_t marker = rest.empty() ? std::string_view::npos : kMarkers.find(rest[0]);
  const int base = marker == std::string_view::npos ? 8 : kBases[marker];
  if (marker != std::string_view::npos) rest.remove_prefix(1);
  const std::string_view valid =
      std::string_view("0123456789abcdef").substr(0, static_cast<std::size_t>(base));
  std::string digits;
  for (char c : rest) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (valid.find(lower) == std::string_view::npos) break;
    digits += lower;
  }
  Reference r;
  if (digits.empty()) return r;
  const std::string significant = withoutLeadingZeros(digits);
  if (significant.size() > 16) return r;  // beyond 16 bits in every base
  const unsigned long long v =
      significant.empty() ? 0 : std::strtoull(significant.c_str(), nullptr, base);
  if (v > 65535) return r;
  r.value =
      v >= 32768 ? static_cast<double>(static_cast<long long>(v) - 65536) : static_cast<double>(v);
  return r;
}

Reference reference(std::string_view text) {
  enum class State { kBlanks, kSign, kWhole, kFraction, kMarker, kExponentSign, kExponent, kDone };
  State state = State::kBlanks;
  bool negative = false;
  bool exponentNegative = false;
  bool marker = false;
  std::string mantissa;
  std::string exponentDigits;
  int fractionCount = 0;

  std::size_t i = 0;
  // Each pass consumes a character or moves to a later state, so the loop ends on any input.
  while (state != State::kDone) {
    const bool more = i < text.size();
    const char c = more ? text[i] : '\0';
    switch (state) {
      case State::kBlanks:
        if (more && isBlank(c)) {
          ++i;
        } else if (more && c == '&') {
          // Reached only before a sign is read; "-&H10" finds no digits after the sign and gives
          // 0.
          return radixReference(text.substr(i + 1));
        } else {
          state = State::kSign;
        }
        break;
      case State::kSign:
        if (more && (c == '+' || c == '-')) {
          negative = c == '-';
          ++i;
        }
        state = State::kWhole;
        break;
      case State::kWhole:
        if (more && isDecimalDigit(c)) {
          mantissa += c;
          ++i;
        } else if (more && c == '.') {
          ++i;
          state = State::kFraction;
        } else {
          state = State::kMarker;
        }
        break;
      case State::kFraction:
        if (more && isDecimalDigit(c)) {
          mantissa += c;
          ++fractionCount;
          ++i;
        } else {
          state = State::kMarker;
        }
        break;
      case State::kMarker:
        // An exponent letter counts only after at least one digit, so "E5" and ".E5" give 0.
        if (!mantissa.empty() && more && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
          marker = true;
          ++i;
          state = State::kExponentSign;
        } else {
          state = State::kDone;
        }
        break;
      case State::kExponentSign:
        if (more && (c == '+' || c == '-')) {
          exponentNegative = c == '-';
          ++i;
        }
        state = State::kExponent;
        break;
      case State::kExponent:
        if (more && isDecimalDigit(c)) {
          exponentDigits += c;
          ++i;
        } else {
          state = State::kDone;
        }
        break;
      case State::kDone:
        break;
    }
  }

  Reference r;
  // Leading zeros count towards the 18 digits here, unlike in the exponent.
  if (mantissa.empty() || mantissa.size() > 18) return r;
  long exponent = 0;
  if (marker) {
    // A marker without digits voids the whole number: "1E" and "1E+" give 0, not 1.
    if (exponentDigits.empty()) return r;
    // The running exponent only grows, so "above 324 at some digit" is
    // "above 324 at the end".
    const std::string significant = withoutLeadingZeros(exponentDigits);
    if (significant.size() > 3) return r;
    exponent = significant.empty() ? 0 : std::strtol(significant.c_str(), nullptr, 10);
    if (exponent > 324) return r;
  }
  // The mantissa holds the digits without their point, so "1.25E3" becomes 125 with power 3 - 2 =
  // 1, which is 1250.
  const long power = (exponentNegative ? -exponent : exponent) - fractionCount;
  // The limit applies to the adjusted power, so "1.5E-306" has power -307 and gives 0.
  if (power < -306 || power > 306) return r;

  const std::string normalised =
      std::string(negative ? "-" : "") + mantissa + "e" + std::to_string(power);
  r.value = static_cast<double>(std::strtold(normalised.c_str(), nullptr));
  r.exact = power >= -27 && power <= 27;
  return r;
}

[[noreturn]] void mismatch(std::string_view text, double got, const Reference& want) {
  std::fprintf(stderr, "numericValue mismatch: got %.17Lg, want %.17Lg%s, text (%zu bytes):",
               static_cast<long double>(got), static_cast<long double>(want.value),
               want.exact ? "" : " (within one step)", text.size());
  // The cast stops bytes from 0x80 up being sign-extended where char is signed.
  for (char c : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double got = dozovu::numericValue(text);
  const Reference want = reference(text);
  if (std::isnan(got)) mismatch(text, got, want);
  // Negative zero compares equal to zero, so "-0" passes with either sign.
  if (got == want.value) return 0;
  if (!want.exact && (got == std::nextafter(want.value, HUGE_VAL) ||
                      got == std::nextafter(want.value, -HUGE_VAL))) {
    return 0;
  }
  mismatch(text, got, want);
}
