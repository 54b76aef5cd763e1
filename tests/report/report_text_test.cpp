/*
 * Table-driven checks of the text helpers behind a report: cleaning of names for a terminal and
 * for a workbook cell, CSV quoting, and numbers and clock times as text. The terminal cleaner and
 * the column count come from the record code, the stricter and looser rules are compared on the
 * same input, and each bad character becomes a question mark instead of vanishing. Values that
 * have no sensible text, such as infinity, must throw.
 */
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "record/record_text.h"

namespace dozovu::report {
namespace {

TEST(ReportTextTest, OnlyHarmlessTextReachesATerminal) {
  struct Case {
    const char* name;
    // A std::string, since the NUL row gives its length as 3; a plain char pointer would end the
    // input after "a".
    std::string in;
    std::string terminal;  // record::printable
    std::string cell;      // cellText
  };
  const Case cases[] = {
      {"plain", "Jan Novak 12", "Jan Novak 12", "Jan Novak 12"},
      {"Czech letters", "Žofie Šťastná", "Žofie Šťastná", "Žofie Šťastná"},
      {"formula text stays", "=1+1", "=1+1", "=1+1"},
      {"escape: clear screen", "a\x1b[2Jb", "a?[2Jb", "a?[2Jb"},
      {"window title (OSC ... BEL)", "\x1b]0;x\x07", "?]0;x?", "?]0;x?"},
      {"tab, CR, LF", "a\tb\rc\nd", "a?b?c?d", "a?b?c?d"},
      {"NUL", std::string("a\0b", 3), "a?b", "a?b"},
      {"DEL", "a\x7f", "a?", "a?"},
      {"C1 CSI as UTF-8", "a\u009b2J", "a?2J", "a?2J"},
      {"C1 NEL", "a\u0085b", "a?b", "a?b"},
      {"right-to-left override", "abc\u202edcba", "abc?dcba", "abc\u202edcba"},
      {"left-to-right embedding, pop", "\u202ax\u202c", "?x?", "\u202ax\u202c"},
      {"isolates", "\u2066a\u2067b\u2068c\u2069", "?a?b?c?", "\u2066a\u2067b\u2068c\u2069"},
      // The direction marks turn no text around: they pass.
      {"marks", "\u200ea\u200fb", "\u200ea\u200fb", "\u200ea\u200fb"},
      {"a raw 8-bit CSI byte",
       "a\x9b"
       "2J",
       "a?2J", "a?2J"},
      {"Latin-1 byte", "Jan\xe9", "Jan?", "Jan?"},
      {"overlong slash", "\xc0\xaf", "??", "??"},
      {"surrogate", "\xed\xa0\x80", "???", "???"},
      {"cut short", "ab\xe2\x82", "ab??", "ab??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record::printable(c.in), c.terminal);
    EXPECT_EQ(cellText(c.in), c.cell);
    // One column for each character shown.
    std::size_t shown = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
    // counts once: "Žofie Šťastná" is 17 bytes but 13 columns.
    for (char ch : record::printable(c.in))
      shown += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    EXPECT_EQ(record::shownLength(c.in), shown);
  }
}

TEST(ReportTextTest, CsvFieldsAreQuotedWhereTheyMustBe) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A comma, a quote or a line break forces quotes around the field, and a quote inside is
  // doubled. An empty field stays empty, without quotes.
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"=1+1", "=1+1"},  // kept as typed: the CSV is for programs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    appendCsvField(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(ReportTextTest, NumbersAreWrittenOrRefused) {
  EXPECT_EQ(shortestText(2331.2), "2331.2");
  EXPECT_EQ(shortestText(46.25), "46.25");
  EXPECT_EQ(shortestText(0), "0");
  EXPECT_EQ(shortestText(1e300), "1e+300");
  EXPECT_EQ(fixedText(3.5, 3), "3.500");
  // A negative value that rounds to zero must lose its sign; printf would give "-0.000".
  EXPECT_EQ(fixedText(-0.0001, 3), "0.000");
  // The widest finite doubles fit.
  std::string huge = fixedText(std::numeric_limits<double>::max(), 3);
  // The largest double is about 1.8e308, so 309 digits stand before the point; the point and three
  // decimals add 4.
  EXPECT_EQ(huge.size(), 309u + 4u);
  EXPECT_EQ(huge.substr(0, 6), "179769");
  EXPECT_EQ(fixedText(-std::numeric_limits<double>::max(), 1).size(), 1u + 309u + 2u);
  EXPECT_EQ(integerText(-9223372036854775807 - 1), "-9223372036854775808");
  // Rounded to whole seconds, and minutes never carry into hours: 75.5 becomes 76, shown as 1:16,
  // and 1e7 is 166666 minutes and 40 seconds.
  EXPECT_EQ(clockText(2331.2), "38:51");
  EXPECT_EQ(clockText(75.5), "1:16");
  EXPECT_EQ(clockText(0), "0:00");
  EXPECT_EQ(clockText(1e7), "166666:40");

  const double bad[] = {std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  for (double x : bad) {
    EXPECT_THROW(shortestText(x), std::range_error);
    EXPECT_THROW(fixedText(x, 3), std::range_error);
    EXPECT_THROW(clockText(x), std::range_error);
  }
  // Finite, but above the signed 64-bit maximum of about 9.22e18, so a finiteness check alone
  // would not stop it.
  EXPECT_THROW(clockText(1e19), std::range_error);
  EXPECT_THROW(clockText(-1), std::range_error);
}

TEST(ReportTextTest, ScreenBytesAsUtf8) {
  EXPECT_EQ(record::utf8OfScreenText("spesne"), "spesne");
  // In the PC code page byte 0xCD is the double line; read as Latin-1 it would be a letter.
  EXPECT_EQ(record::utf8OfScreenText("\xcd"), "═");
}

}  // namespace
}  // namespace dozovu::report
