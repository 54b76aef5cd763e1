// --sheet: one candidate's result sheet and the class's, self-contained
// (nothing fetched, nothing run), in plain ASCII but for the record's own
// texts, which are escaped; the figures a sheet must show; rehearsals
// never on one.
#include "report/result_sheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "record_fixture.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::reportOf;
using fixture::Run2;

// A file that cannot be opened reads as an empty string, so an empty result means a missing sheet
// as well as an empty one.
std::string textOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character after each hit, not after the whole part, so overlapping hits
  // count separately: "aa" is found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What would fetch or run anything.
void expectSelfContained(const std::string& html) {
  // The match is exact, in lower case and over the whole page, so even a visible text that holds
  // "src=" would fail here.
  for (const char* never : {"<script", "src=", "href=", "url(", "@import", "<link", "<iframe",
                            "<object", "<embed", "javascript:"}) {
    EXPECT_EQ(html.find(never), std::string::npos) << never;
  }
  // No handler attribute (onload=, onclick=...).
  for (std::size_t at = html.find(" on"); at != std::string::npos; at = html.find(" on", at + 1)) {
    // " on" is three characters long; the letters after it are skipped to see what ends the word.
    // " onload=" stops at '=' and fails, a plain " on " stops at the blank and passes.
    std::size_t end = at + 3;
    while (end < html.size() && html[end] >= 'a' && html[end] <= 'z') ++end;
    EXPECT_FALSE(end < html.size() && html[end] == '=') << html.substr(at, end - at);
  }
  EXPECT_NE(html.find("Content-Security-Policy\" content=\"default-src 'none';"),
            std::string::npos);
}

class ResultSheetTest : public fixture::RecordFiles {
 protected:
  void SetUp() override {
    RecordFiles::SetUp();
    const char* was = std::getenv("TZ");
    // Copied before setenv below, which may invalidate the pointer that getenv returned.
    if (was != nullptr) savedTz_ = was;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    std::vector<std::string> l;
    // Two right of three answered: items 1 and 2 count in the first group, item 11 in the second.
    // The pauses of 4 and 6 seconds become the sheet's 0:10, the 1200 seconds its 20:00.
    Run2 a("a-run");
    l.insert(l.end(), {a.start("K-1"), a.countdown(), a.item(1, true), a.pause("pause-key", 30, 4),
                       a.item(2, false), a.item(11, true), a.pause("suspend", 60, 6),
                       a.end("finished", 1200)});
    // The raw string keeps the backslashes, which the JSON line needs before its quotes. The ID
    // read back has angle brackets, double quotes, an ampersand and an apostrophe, all of which
    // must be escaped in HTML.
    Run2 b("b-run");
    l.insert(l.end(),
             {b.start(R"(<b>\"x\"&')"), b.countdown(), b.item(1, true), b.end("time-out", 2331)});
    // The candidate of a-run again, a day later and broken off: a second numbered row in the
    // class's table, but no result for the chart.
    Run2 c("c-run");
    l.insert(l.end(), {c.start("K-1", "2026-12-25T10:00:00Z"), c.countdown(), c.item(1, true),
                       c.end("break", 70)});
    // The ID Z-9 belongs to the rehearsal alone, so finding it in a sheet would show that the
    // rehearsal got in.
    Run2 r("r-run");
    r.rehearsal();
    l.insert(l.end(), {r.start("Z-9"), r.countdown(), r.item(1, true), r.end("time-out", 39)});
    record_ = file("runs.jsonl", joined(l));
    // Only the path is set; no sheet exists until a report writes one, so a test can see that a
    // refused request left nothing there.
    sheet_ = dir_ + "/sheet.html";
  }
  void TearDown() override {
    if (savedTz_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", savedTz_.c_str(), 1);
    }
    ::tzset();
    RecordFiles::TearDown();
  }
  // With no run set, this asks for the class's sheet; a test of one candidate's sheet sets the run
  // on its own copy.
  ReportRequest request() const {
    ReportRequest r;
    r.files = {record_};
    r.sheet = sheet_;
    return r;
  }
  std::string record_, sheet_, savedTz_;
};

TEST_F(ResultSheetTest, OneCandidatesSheetShowsEveryFigure) {
  ReportRequest r = request();
  r.run = "a-run";
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "");
  std::string html = textOf(sheet_);
  expectSelfContained(html);
  // The unsigned type matters: where char is signed, a byte from 0x80 up would be negative and
  // pass the comparison.
  for (unsigned char c : html) ASSERT_LT(c, 0x80) << "a byte that is not ASCII";
  for (const char* shown : {
           "<tr><th>Uchazec</th><td>K-1</td></tr>",
           // 10:00 UTC in the zone of the tables, named.
           "<tr><th>Datum</th><td>2026-12-24 11:00 (CET/CEST, UTC+01:00)</td></tr>",
           "<tr><th>Doba testu</th><td>20:00 (min:s)</td></tr>",
           "<tr><th>Prestavky</th><td>2, celkem 0:10 (min:s)</td></tr>",
           "<tr><th>Konec</th><td>dokoncen</td></tr>",
           "2 z 80 bodu, 2.5 %",
           "<b>Pasmo 1 z 8:</b> Extremne nizky inteligencni kvocient (mene nez 62).",
           "<td>1. Synonyma</td><td class=\"n\">1</td><td class=\"n\">2</td>",
           "<td>2. Ciselne rady</td><td class=\"n\">1</td><td class=\"n\">1</td>",
           "<td>8. Slovni priklady</td><td class=\"n\">0</td><td class=\"n\">0</td>",
           "@page { size: A4;",
       }) {
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(countOf(html, "<section>"), 1U);
}

TEST_F(ResultSheetTest, TheRecordsTextsAreEscaped) {
  ReportRequest r = request();
  r.run = "b-run";
  ASSERT_EQ(reportOf(r).status, 0);
  std::string html = textOf(sheet_);
  EXPECT_NE(html.find("<td>&lt;b&gt;&quot;x&quot;&amp;&#39;</td>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>\"x\""), std::string::npos);
}

TEST_F(ResultSheetTest, ARehearsalHasNoSheet) {
  ReportRequest r = request();
  r.run = "r-run";
  fixture::Printed p = reportOf(r);
  // A run that may not have a sheet gives status 1; a sheet path that is refused gives 2, as the
  // last test expects.
  EXPECT_EQ(p.status, 1);
  EXPECT_NE(p.err.find("je zkouska (--rehearsal)"), std::string::npos) << p.err;
  EXPECT_EQ(textOf(sheet_), "");
}

TEST_F(ResultSheetTest, TheClassSheetListsEveryRunAndCharts) {
  ReportRequest r = request();
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  std::string html = textOf(sheet_);
  expectSelfContained(html);
  // Three runs (the rehearsal left out), K-1's two numbered.
  std::size_t body = html.find("<tbody>");
  // Cut down to the table's body, so that the header's row is not counted with the runs.
  std::string rows = html.substr(body, html.find("</tbody>") - body);
  EXPECT_EQ(countOf(rows, "<tr>"), 3U);
  EXPECT_EQ(html.find("Z-9"), std::string::npos);
  EXPECT_NE(rows.find("<tr><td>K-1</td><td class=\"n\">1</td><td>2026-12-24 11:00</td>"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("<tr><td>K-1</td><td class=\"n\">2</td><td>2026-12-25 11:00</td>"),
            std::string::npos)
      << rows;
  // The chart: the two runs with a test's result, both at 0 to 4 points.
  EXPECT_EQ(countOf(html, "<svg "), 1U);
  // One bar, since a-run with 2 points and b-run with 1 fall into the same step of the scale.
  EXPECT_EQ(countOf(html, "<rect "), 1U);
  EXPECT_NE(html.find("<title>0-4 bodu: 2</title>"), std::string::npos);
  EXPECT_NE(html.find("A4 landscape"), std::string::npos);
  // Filtered: the header says so.
  r.candidatePrefix = "K-";
  // The second report replaces the first one's sheet at the same path, so the page must be read
  // again. Chosen are a-run and c-run; the total of 4 still counts the rehearsal.
  ASSERT_EQ(reportOf(r).status, 0);
  html = textOf(sheet_);
  EXPECT_NE(html.find("Vyber behu: ID uchazece zacina &#39;K-&#39;. Vybrano 2 z 4 behu."),
            std::string::npos);
}

TEST_F(ResultSheetTest, NeverOverARecordBeingRead) {
  ReportRequest r = request();
  r.sheet = record_;
  fixture::Printed p = reportOf(r);
  EXPECT_EQ(p.status, 2);
  EXPECT_NE(p.err.find("je jeden ze zaznamu"), std::string::npos) << p.err;
  r.sheet = dir_;
  EXPECT_EQ(reportOf(r).status, 2);
}

}  // namespace
}  // namespace dozovu::report
