/*
 * Checks the text functions that the program's answers and output rest on: reading a number from
 * the start of a text, writing a number as text, and bytewise work such as upper case, trimming,
 * comparing and cutting. Texts are plain bytes throughout, so NUL and values above 127 appear in
 * the tables beside letters. The numericValue tables all run through checkValues, and the quarter
 * test joins both directions by reading back what numberText wrote. The last tests cover arguments
 * out of range, which raise a RangeError that carries the place of the call.
 */
#include "console/text_functions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "console/error_stop.h"

namespace dozovu {
namespace {

using namespace std::string_view_literals;

// m * 10^p the way an 18-digit number is meant to be evaluated: in long
// double, dividing for negative p. Powers up to 10^27 are exact in long
// double, so this is only used with |p| <= 27.
double decimal(long long m, int p) {
  // 10^27 is 5^27 times a power of two, and 5^27 takes 63 bits, so it fits the 64-bit significand
  // of an x87 long double. 5^28 no longer does, which is where the limit on p comes from.
  long double power = 1;
  for (int i = 0; i < (p < 0 ? -p : p); ++i) power *= 10;
  // The sign is taken off here and put back at the end. m must not be LLONG_MIN, which has no
  // positive counterpart.
  long double v = static_cast<long double>(m < 0 ? -m : m);
  v = p >= 0 ? v * power : v / power;
  return static_cast<double>(m < 0 ? -v : v);
}

// The expected result where the power is allowed but the value exceeds the double range; a power
// that is not allowed gives 0 instead.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The text is a string_view so that a case can hold a NUL. In "4\0002" the escape takes three
// octal digits, which leaves the 2 as a character of its own.
struct ValueCase {
  std::string_view text;
  double expected;
};

// EXPECT_EQ compares doubles exactly, with no tolerance, so a result one bit off fails. It does
// not tell -0 from 0, and the case "-0" passes with either.
void checkValues(const ValueCase* begin, const ValueCase* end) {
  for (const ValueCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(::testing::Message() << "text \"" << std::string(c->text) << "\"");
    EXPECT_EQ(numericValue(c->text), c->expected);
  }
}

TEST(NumericValueTest, DecimalForms) {
  // A text without a number gives 0, just as the text "0" does, so the result alone cannot tell
  // them apart. Blanks are skipped before the number but not inside it: "  42" is 42, "- 5" is 0.
  // A second point ends the number, so "1.2.3" is 12 / 10 = 1.2.
  const ValueCase cases[] = {
      // No number at all.
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"-.", 0},
      {"+.", 0},
      {"- 5", 0},
      {"- .5", 0},
      {"--5", 0},
      {"+-5", 0},
      {"-+5", 0},
      {"x5", 0},
      // Leading blanks, tabs and line feeds only.
      {"  42", 42},
      {"\t7", 7},
      {"\n\n-3", -3},
      {" \t\n \t8.5", 8.5},
      {"\r5", 0},
      {"\v5", 0},
      {"\f5", 0},
      // Whole part, point, fraction; anything else ends the number.
      {"0", 0},
      {"000", 0},
      {"-0", 0},
      {"7", 7},
      {"42abc", 42},
      {"008", 8},
      {"36.", 36},
      {"0.5", 0.5},
      {".5", 0.5},
      {"1.25", 1.25},
      {"46.25", 46.25},
      {"98.75", 98.75},
      {"-0.75", -0.75},
      {"1.2.3", decimal(12, -1)},
      {"12a3", 12},
      {"1x", 1},
      {"4\0002"sv, 4},  // 4, NUL, 2
      {"2.5f3", 2.5},
      // Signs directly before the digits or the point.
      {"-.5", -0.5},
      {"+.5", 0.5},
      {"+2.5", 2.5},
      {"-42", -42},
      // Decimal fractions are divided by an exact power of ten, which gives
      // the nearest double here; multiplying by 1e-6 would not.
      {"0.005473", 0.005473},
      {"0.010946", 0.010946},
      {"0.1", decimal(1, -1)},
      {"0.3", decimal(3, -1)},
  };
  checkValues(std::begin(cases), std::end(cases));
}

TEST(NumericValueTest, TypedAnswers) {
  // A comma, blank or slash ends the number and what came before it counts: "2,5" is 2, "5 600" is
  // 5 and "99/9" is 99.
  const ValueCase cases[] = {
      {"9", 9},     {"9.0", 9},   {"8", 8},       {"", 0},      {"-1", -1},
      {"1", 1},     {"2.5", 2.5}, {"2.50", 2.5},  {"2,5", 2},   {"800", 800},
      {"802", 802}, {"801", 801}, {"5600", 5600}, {"5 600", 5}, {"99/9", 99},
      {"11", 11},   {" 9", 9},    {"9 ", 9},      {"36", 36},   {"960", 960},
  };
  checkValues(std::begin(cases), std::end(cases));
}

TEST(NumericValueTest, DigitLimit) {
  // At most 18 digits are read, and a longer number gives 0 instead of a rounded value. The point
  // is not counted: "1234567890.12345678" has 10 + 8 = 18 digits and passes, one more digit makes
  // it 0.
  const ValueCase cases[] = {
      {"123456789012345678", decimal(123456789012345678, 0)},
      {"999999999999999999", decimal(999999999999999999, 0)},
      {"-999999999999999999", decimal(-999999999999999999, 0)},
      {"1234567890123456789", 0},
      {"9999999999999999999", 0},
      {"12345678901234567890", 0},
      // Leading zeros count.
      {"000000000000000001", 1},
      {"0000000000000000001", 0},
      // Whole part and fraction together.
      {"1234567890.12345678", decimal(123456789012345678, -8)},
      {"1234567890.123456789", 0},
      {".123456789012345678", decimal(123456789012345678, -18)},
      {".1234567890123456789", 0},
      {"0.00000000000000001", decimal(1, -17)},
      {"0.000000000000000001", 0},
      {"12345678901234567.8", decimal(123456789012345678, -1)},
      // Too many digits stays 0 whatever follows.
      {"1234567890123456789e-5", 0},
      {"1234567890123456789abc", 0},
  };
  checkValues(std::begin(cases), std::end(cases));
}

// E and D in either case mark an exponent. The marker must follow the number directly: in "5 E3"
// the blank ends the number at 5. Once a marker is read, missing digits make the whole result 0,
// so "5E" is 0 and not 5.
TEST(NumericValueTest, Exponents) {
  // The limit applies to the exponent less the number of fraction digits. "1.5e307" is 15 times
  // 10^306 and passes, while "1.5e308" would need 10^307 and gives 0. An exponent of 324 can
  // therefore still pass when 18 fraction digits bring it down to 306.
  const ValueCase cases[] = {
      {"1e3", 1000},
      {"1E3", 1000},
      {"1D2", 100},
      {"1d2", 100},
      {"1e+2", 100},
      {"1e-2", decimal(1, -2)},
      {"25E-1", 2.5},
      {".25e1", 2.5},
      {"250e-2", 2.5},
      {"-25e-1", -2.5},
      {"1.e2", 100},
      {"1e0", 1},
      {"1e-0", 1},
      {"1e0000000000000000002", 100},
      {"5e3.5", 5000},
      {"5e3e2", 5000},
      {"5 E3", 5},
      // A marker without exponent digits.
      {"5E", 0},
      {"5e+", 0},
      {"5e-", 0},
      {"5Ex", 0},
      {"5E 3", 0},
      {".5e", 0},
      // exponent - fraction digits within -306..306.
      {"1e306", static_cast<double>(1e306L)},
      {"-1e306", -static_cast<double>(1e306L)},
      {"1e307", 0},
      {"1e-306", static_cast<double>(1.0L / 1e306L)},
      {"1e-307", 0},
      {"1.5e306", static_cast<double>(15.0L * 1e305L)},
      {"1.5e307", static_cast<double>(15.0L * 1e306L)},
      {"1.5e308", 0},
      {"1.5e-305", static_cast<double>(15.0L / 1e306L)},
      {"1.5e-306", 0},
      {"0.1e307", static_cast<double>(1e306L)},
      {"10e305", static_cast<double>(10.0L * 1e305L)},
      {".000000000000000001e324", static_cast<double>(1e306L)},
      {"1e324", 0},
      {"1e325", 0},
      {".000000000000000001e325", 0},
      {"1e-325", 0},
      {"1e99999999999999999999", 0},
      {"1e-99999999999999999999", 0},
      // Within the allowed powers but beyond what a double holds.
      {"179e306", static_cast<double>(179.0L * 1e306L)},
      {"200e306", kInf},
      {"-200e306", -kInf},
  };
  checkValues(std::begin(cases), std::end(cases));
}

TEST(NumericValueTest, RadixForms) {
  // The digits form a 16-bit two's complement value: &H7FFF is 32767, &H8000 is 32768 - 65536 =
  // -32768 and &HFFFF is -1. Anything wider gives 0. Leading zeros are free here, unlike in
  // decimal numbers. Without a letter the digits are octal, so &17 is 8 + 7 = 15. No sign may
  // stand before the &, and there is no exponent: &1e3 is 1.
  const ValueCase cases[] = {
      {"&H1F", 31},
      {"&h1f", 31},
      {"&H20", 32},
      {"&h7fff", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&hFfFe", -2},
      {"&H10000", 0},
      {"&H0010000", 0},
      {"&H00001", 1},
      {"&HFFFFF", 0},
      {"&H", 0},
      {"&HG", 0},
      {"&H1G", 1},
      {"&H 1", 0},
      {"&H-1", 0},
      {"&HFFFF.5", -1},
      {"&O17", 15},
      {"&o17", 15},
      {"&Q17", 15},
      {"&q17", 15},
      {"&O78", 7},
      {"&O8", 0},
      {"&17", 15},
      {"&177777", -1},
      {"&100000", -32768},
      {"&77777", 32767},
      {"&200000", 0},
      {"&1e3", 1},
      {"&8", 0},
      {"&", 0},
      {"&-1", 0},
      {"&D10", 0},
      {"&E", 0},
      {"&B101", 5},
      {"&b101", 5},
      {"&B12", 1},
      {"&B2", 0},
      {"&B1111111111111111", -1},
      {"&B10000000000000000", 0},
      {"  &H1F", 31},
      {"\t\n&H10", 16},
      {"-&H1", 0},
      {"+&H1", 0},
  };
  checkValues(std::begin(cases), std::end(cases));
}

TEST(NumberTextTest, Table) {
  struct Case {
    double value;
    const char* text;
  };
  // A blank or a minus comes first and a blank last; the zero before a point is dropped. Up to 16
  // digits are kept. From 1E+16 on the exponent form is used, and also for small values that need
  // more than 16 decimal places: 1e-16 fits, 1.5e-16 would need 17. A correctly rounded 16-digit
  // print would turn 1e-20 into 1E-20, so replacing the conversion with one breaks that case.
  const Case cases[] = {
      {0, " 0 "},
      {-0.0, " 0 "},
      {7, " 7 "},
      {39, " 39 "},
      {80, " 80 "},
      {100, " 100 "},
      {1.25, " 1.25 "},
      {2.5, " 2.5 "},
      {46.25, " 46.25 "},
      {62.5, " 62.5 "},
      {98.75, " 98.75 "},
      {-1, "-1 "},
      {-2.5, "-2.5 "},
      {0.5, " .5 "},
      {-0.5, "-.5 "},
      {0.1, " .1 "},
      {0.001, " .001 "},
      {0.1 + 0.2, " .3 "},
      {1.0 / 3, " .3333333333333333 "},
      {2.0 / 3, " .6666666666666666 "},  // 0.666666666666666629...
      {0.7 / 3, " .2333333333333333 "},
      {5.0 / 9, " .5555555555555556 "},
      {123.456, " 123.456 "},
      {123456.7890123456, " 123456.7890123456 "},
      {999999999999999.9, " 999999999999999.9 "},
      {std::nextafter(2.0, 0.0), " 2 "},
      {1000000000000000.25, " 1000000000000000 "},
      {1234567890123456, " 1234567890123456 "},
      {9999999999999998, " 9999999999999998 "},
      {-9999999999999998, "-9999999999999998 "},
      {1e16, " 1E+16 "},
      {1.5e20, " 1.5E+20 "},
      {-1.5e20, "-1.5E+20 "},
      {1e100, " 1E+100 "},
      {DBL_MAX, " 1.797693134862316E+308 "},
      {1e-16, " .0000000000000001 "},
      {1e-17, " 1E-17 "},
      {1.5e-16, " 1.5E-16 "},
      {-1e-17, "-1E-17 "},
      {1e-20, " 9.999999999999999E-21 "},  // the double is 9.9999999999999999451e-21
      {0.1 / 3, " 3.333333333333333E-02 "},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465E-324 "},
      {kInf, " INF "},
      {-kInf, "-INF "},
      {std::numeric_limits<double>::quiet_NaN(), " NAN "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

// Every multiple of 0.25 from 0 to 100, against a text built from whole
// quarters; also read back through numericValue.
TEST(NumberTextTest, QuartersUpTo100) {
  // Quarters are exact in binary, so both directions can be compared without rounding.
  static const char* const kQuarterTexts[] = {"", ".25", ".5", ".75"};
  for (int q = 0; q <= 400; ++q) {
    SCOPED_TRACE(q);
    const int whole = q / 4;
    // A zero before the point is not written: q = 1 gives "" and ".25", while q = 0 keeps its "0".
    std::string digits = (whole == 0 && q % 4 != 0) ? "" : std::to_string(whole);
    digits += kQuarterTexts[q % 4];
    const double value = q / 4.0;
    EXPECT_EQ(numberText(value), " " + digits + " ");
    // At q = 0 the value is -0.0, which is written without a minus.
    EXPECT_EQ(numberText(-value), (q == 0 ? " " : "-") + digits + " ");
    EXPECT_EQ(numericValue(numberText(value)), value);
    // Reading back relies on numericValue skipping the leading blank and stopping at the trailing
    // one.
    EXPECT_EQ(numericValue(numberText(-value)), -value);
  }
}

TEST(UpperCaseTest, OnlyAsciiLettersChange) {
  struct Case {
    std::string_view text;
    std::string_view upper;
  };
  const Case cases[] = {
      {"", ""},
      {"svetlo", "SVETLO"},
      {"Strojni Konstrukter", "STROJNI KONSTRUKTER"},
      {"LIST", "LIST"},
      {"az", "AZ"},
      {"`{@[", "`{@["},  // the bytes next to a..z and A..Z
      {"\x81\xA0\xE1\x82", "\x81\xA0\xE1\x82"},
      {"a\0b"sv, "A\0B"sv},
      {"99/9", "99/9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(upperCase(c.text), c.upper);
  }
  // Runs through all byte values, so that bytes from 128 up are known to stay as they are. In
  // ASCII a small letter lies 32 above its capital.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string one(1, static_cast<char>(b));
    const int expected = (b >= 'a' && b <= 'z') ? b - 32 : b;
    EXPECT_EQ(upperCase(one), std::string(1, static_cast<char>(expected)));
  }
}

TEST(TrimmedTest, OnlyBlanksAtEitherEnd) {
  struct Case {
    std::string_view text;
    std::string_view words;
  };
  // Tabs and line feeds stay, although numericValue skips them before a number.
  const Case cases[] = {
      {"", ""},
      {"     ", ""},
      {"  nacinat   ", "nacinat"},
      {"srozumitelne", "srozumitelne"},
      {"  dva  slova ", "dva  slova"},  // blanks between words stay
      {"\ttab\n", "\ttab\n"},           // only blanks go
      {" \xff ", "\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(trimmed(c.text), c.words);
  }
}

// The tests look at the sign of compareTexts alone, so its size is free to change. Two comparisons
// are used because negating or scaling v could overflow.
int sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(CompareTextsTest, BytewiseUnsigned) {
  struct Case {
    std::string_view a;
    std::string_view b;
    int expected;  // sign
  };
  // Bytes compare as unsigned: \x80 is 128 and comes after a, where a signed char would put it
  // first. A text that is the start of another is the smaller one, and a NUL counts as a byte, so
  // "a" comes before "a\0".
  const Case cases[] = {
      {"", "", 0},
      {"a", "", 1},
      {"", "a", -1},
      {"abc", "abc", 0},
      {"abc", "abd", -1},
      {"abd", "abc", 1},
      {"abc", "abcd", -1},
      {"abcd", "abc", 1},
      {"A", "a", -1},
      {"\x80", "a", 1},
      {"a\x80", "a\x7F", 1},
      {"\xFF", "\x01", 1},
      {"a\0b"sv, "a\0c"sv, -1},
      {"a"sv, "a\0"sv, -1},
      {"99/9", "99/9", 0},
      {"99/9", "99/9 ", -1},
      {"99 /9", "99/9", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(sign(compareTexts(c.a, c.b)), c.expected);
    // Swapping the arguments must turn the sign around, which also tests each case from its other
    // side.
    EXPECT_EQ(sign(compareTexts(c.b, c.a)), -c.expected);
  }
}

TEST(LastBytesTest, Table) {
  struct Case {
    std::string_view text;
    long n;
    std::string_view expected;
  };
  // An n beyond the length, up to LONG_MAX, gives the whole text. A negative n is an error and is
  // tested further down.
  const Case cases[] = {
      {"abcdef", 2, "ef"},
      {"abcdef", 0, ""},
      {"abcdef", 5, "bcdef"},
      {"abcdef", 6, "abcdef"},
      {"abcdef", 7, "abcdef"},
      {"abcdef", LONG_MAX, "abcdef"},
      {"", 0, ""},
      {"", 3, ""},
      {"\xC8\xCD", 1, "\xCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::string(c.text) << " n " << c.n);
    EXPECT_EQ(lastBytes(c.text, c.n), c.expected);
  }
}

TEST(ByteCodeTest, FirstByteCode) {
  struct Case {
    std::string_view text;
    int code;
  };
  // The code is 0 to 255, so \xFF gives 255 and not -1. Later bytes are ignored.
  const Case cases[] = {
      {"A", 65}, {"abc", 97}, {"\xFF", 255}, {"\x80x", 128}, {"\0a"sv, 0}, {"\xC9", 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(firstByteCode(c.text), c.code);
  }
}

TEST(ByteCodeTest, ByteTextOfEveryCode) {
  for (long code = 0; code <= 255; ++code) {
    SCOPED_TRACE(code);
    const std::string text = byteText(code);
    // Must stop the test on failure, because the next check reads text[0].
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), code);
    EXPECT_EQ(firstByteCode(text), code);
  }
}

// The site is the caller's line (this file is not numbered, so file number 0),
// not a line inside the text functions.
TEST(RangeErrorTest, SiteIsTheCallersLine) {
  struct Case {
    const char* name;
    void (*call)();
    int line;
  };
  // Each call and its __LINE__ must stay on one source line, or the expected line no longer
  // matches the place of the call. The lambdas capture nothing, which lets them convert to the
  // plain function pointer in Case.
  const Case cases[] = {
      {"lastBytes n -1", [] { (void)lastBytes("abc", -1); }, __LINE__},
      {"lastBytes n LONG_MIN", [] { (void)lastBytes("", LONG_MIN); }, __LINE__},
      {"firstByteCode empty", [] { (void)firstByteCode(""); }, __LINE__},
      {"byteText -1", [] { (void)byteText(-1); }, __LINE__},
      {"byteText 256", [] { (void)byteText(256); }, __LINE__},
      {"byteText LONG_MIN", [] { (void)byteText(LONG_MIN); }, __LINE__},
      {"byteText LONG_MAX", [] { (void)byteText(LONG_MAX); }, __LINE__},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A call that returns normally never reaches the catch, so without this flag it would pass
    // unnoticed.
    bool thrown = false;
    try {
      c.call();
    } catch (const RangeError& e) {
      thrown = true;
      // The site is the file number times 10000 plus the line, which with file number 0 leaves the
      // bare line.
      EXPECT_EQ(e.site, 0 * 10000 + c.line);
    }
    EXPECT_TRUE(thrown);
  }
}

TEST(RangeErrorTest, ExplicitSiteIsPassedOn) {
  // Taken on another line than the call below, so a match shows that the site passed in is used
  // and not that of the call.
  const CallSite where = CallSite::here();
  try {
    (void)byteText(300, where);
    FAIL() << "no RangeError";
  } catch (const RangeError& e) {
    EXPECT_EQ(e.site, callSiteNumber(where));
  }
}

}  // namespace
}  // namespace dozovu
