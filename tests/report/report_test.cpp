/*
 * Checks what the report prints, what it says on standard error and what status it returns. Lines
 * come from Run2 builders, from literal JSON or from runs played on a headless platform; they are
 * joined into files, named in a ReportRequest and passed to runReport, mostly through reportOf.
 * CSV output is mostly read back by csvRows and compared cell by cell, while tables for people are
 * largely compared as whole text, column widths included. The fixture holds the time zone fixed,
 * as the local times expected here depend on it.
 */
#include "report/report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "app/recorded_run.h"
#include "console/headless_platform.h"
#include "record/record_file.h"
#include "record/run_recorder.h"
#include "record_fixture.h"
#include "report/report_text.h"
#include "report_fixture.h"
#include "testkit/scripts.h"

namespace dozovu::report {
namespace {

using fixture::csvRows;
using fixture::reportOf;
using fixture::Run2;

// The status, a part of the output, and on stderr nothing (`err` empty) or
// a message holding `err`.
void expectPrinted(const fixture::Printed& p, int status, const char* out, const char* err) {
  EXPECT_EQ(p.status, status) << p.err;
  // An empty `out` is found at position 0 of whatever was printed, so it checks nothing; an empty
  // `err` below is strict and demands silence.
  EXPECT_NE(p.out.find(out), std::string::npos) << p.out;
  if (*err == '\0') {
    EXPECT_EQ(p.err, "");
  } else {
    EXPECT_NE(p.err.find(err), std::string::npos) << p.err;
  }
}

// A run of every ending, with and without pauses, and runs the record does
// not hold whole.
std::vector<std::string> everyEnding() {
  // The result is 48 lines: 8 of f, 5 of t, 2 of q, 5 of b, 4 for each of the four runs in the
  // loop, 3 of n, 4 of x and 5 of g. Tests below rely on these numbers and on the order, for the
  // torn line's number and the counts of repeats.
  std::vector<std::string> l;
  Run2 f("f1000000-finished");
  l.insert(l.end(), {f.start("A-1"), f.countdown(), f.item(1, true), f.pause("suspend", 30, 4.5),
                     f.item(2, false), f.item(3, true), f.pause(), f.end("finished", 1200)});
  Run2 t("t2000000-time-out");
  l.insert(l.end(), {t.start("B-2"), t.countdown(), t.item(1, true), t.item(2, true),
                     t.end("time-out", 2331.2)});
  Run2 q("q3000000-quit");
  l.insert(l.end(), {q.start(""), q.end("quit", 0)});
  Run2 b("b4000000-break");
  l.insert(l.end(), {b.start("D-4"), b.countdown(), b.item(1, true), b.pause("too-small"),
                     b.end("break", 75.5)});
  for (const char* how : {"error-stop", "lost-terminal", "signal", "left"}) {
    Run2 r(std::string(how) + "-run");
    l.insert(l.end(), {r.start("E"), r.countdown(), r.item(1, false), r.end(how, 10)});
  }
  Run2 n("n9000000-no-end");
  l.insert(l.end(), {n.start("N"), n.countdown(), n.item(1, true)});
  // The disk filled up during item 2's line; the run wrote nothing after it.
  Run2 x("x1000000-torn");
  l.insert(l.end(), {x.start("X"), x.countdown(), x.item(1, true), x.item(2, true).substr(0, 60)});
  Run2 g("g1100000-gap");
  l.insert(l.end(), {g.start("G"), g.countdown(), g.item(1, true)});
  // Uses up one line number without a line, as if item 2's had been lost; by that gap the report
  // finds the run incomplete, although its start and end are both there.
  g.lose();
  l.insert(l.end(), {g.item(3, true), g.end("finished")});
  return l;
}

// gtest builds a new object for each test, so TZ is set before the test body and put back after
// it.
class ReportTest : public fixture::RecordFiles {
 protected:
  ReportRequest request(std::vector<std::string> files) {
    ReportRequest r;
    r.files = std::move(files);
    return r;
  }
  // The tables' zone, this machine's: a fixed one, an hour east of UTC.
  fixture::ZoneForTest zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(ReportTest, ARowForEveryRunOverEachEnding) {
  std::string path = file("runs.jsonl", joined(everyEnding()));
  ReportRequest r = request({path});
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  // Cells are kept as text, so the way a number is written is checked too: 2.5 must not come out
  // as 2.50. An empty string is an empty cell, which differs from 0.
  struct Row {
    const char* run;
    const char* end;
    const char* complete;
    const char* score;
    const char* percentage;
    const char* band;
    const char* answered;
    const char* right;
    const char* pauses;
    const char* pausedSeconds;
    const char* testSeconds;
  };
  // Percentages are of 80 items: 2 right give 2.5, 1 gives 1.25. The first run's 9.5 paused
  // seconds are 4.5 and the builder's default 5. The gap run keeps its two answers and 1200
  // seconds, but has no score.
  const Row rows[] = {
      // A test that ended as a test: score, band and rating.
      {"f1000000-finished", "finished", "1", "2", "2.5", "1", "3", "2", "2", "9.5", "1200"},
      {"t2000000-time-out", "time-out", "1", "2", "2.5", "1", "2", "2", "0", "0", "2331.2"},
      // A quit at the menu has no score; other endings a score, no band.
      {"q3000000-quit", "quit", "1", "", "", "", "0", "0", "0", "0", "0"},
      {"b4000000-break", "break", "1", "1", "1.25", "", "1", "1", "1", "5", "75.5"},
      {"error-stop-run", "error-stop", "1", "0", "0", "", "1", "0", "0", "0", "10"},
      {"lost-terminal-run", "lost-terminal", "1", "0", "0", "", "1", "0", "0", "0", "10"},
      {"signal-run", "signal", "1", "0", "0", "", "1", "0", "0", "0", "10"},
      {"left-run", "left", "1", "0", "0", "", "1", "0", "0", "0", "10"},
      // Not ended, or not whole in the record: no result.
      {"n9000000-no-end", "", "1", "", "", "", "1", "1", "0", "0", ""},
      {"x1000000-torn", "", "0", "", "", "", "1", "1", "0", "0", ""},
      {"g1100000-gap", "finished", "0", "", "", "", "2", "2", "0", "0", "1200"},
  };
  auto got = csvRows(p.out);
  ASSERT_EQ(got.size(), std::size(rows));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Row& w = rows[i];
    auto& g = got[i];
    SCOPED_TRACE(w.run);
    EXPECT_EQ(g["run"], w.run);
    EXPECT_EQ(g["end"], w.end);
    EXPECT_EQ(g["complete"], w.complete);
    EXPECT_EQ(g["score"], w.score);
    EXPECT_EQ(g["percentage"], w.percentage);
    EXPECT_EQ(g["band"], w.band);
    // A rating goes with a band: the first character of an empty band is the terminating zero, and
    // then the rating must be empty too.
    EXPECT_EQ(g["rating"], *w.band ? "rating text" : "");
    EXPECT_EQ(g["answered"], w.answered);
    EXPECT_EQ(g["right"], w.right);
    EXPECT_EQ(g["pauses"], w.pauses);
    EXPECT_EQ(g["paused_seconds"], w.pausedSeconds);
    EXPECT_EQ(g["test_seconds"], w.testSeconds);
    EXPECT_EQ(g["version"], "1.0.0");
    EXPECT_EQ(g["format"], "2");
    EXPECT_EQ(g["started"], "2026-12-24T10:00:00Z");
    EXPECT_EQ(g["local"], "2026-12-24T11:00:00+01:00");
    EXPECT_EQ(g["host"], "pc-1");
    EXPECT_EQ(g["ended"], *w.end ? "2026-12-24T10:40:00Z" : "");
  }
  EXPECT_EQ(p.err, "dozovu: zaznam '" + path +
                       "', radek 43: radek je useknuty (beh x1000000-torn, zaznam neuplny), "
                       "preskocen.\n"
                       "dozovu: beh g1100000-gap: v cislovani jeho radku chybi 1, zaznam je "
                       "neuplny.\n");

  // For people: Czech labels, the local start, the time as minutes; the
  // four runs of E numbered by their start (the same second: as read).
  r.csv = false;
  // Ids are cut to eight characters, so error-stop-run shows as error-st, and times are rounded to
  // whole seconds: 75.5 becomes 1:16 and 2331.2 becomes 38:51. For the gap run the last column
  // tells of the incomplete record rather than of the ending it holds.
  p = reportOf(r);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(
      p.out,
      "Beh       Zacatek (CET/CEST)   Uchazec  Pokus  Body     %  Pasmo  Odpovedi  Prestavky    "
      "Cas  Konec\n"
      "f1000000  2026-12-24 11:00:00  A-1                2   2.5      1         3          2  "
      "20:00  dokoncen\n"
      "t2000000  2026-12-24 11:00:00  B-2                2   2.5      1         2          0  "
      "38:51  vyprsel cas\n"
      "q3000000  2026-12-24 11:00:00                                            0          0       "
      "  "
      "konec v nabidce\n"
      "b4000000  2026-12-24 11:00:00  D-4                1  1.25                1          1   "
      "1:16  preruseno (Ctrl+C)\n"
      "error-st  2026-12-24 11:00:00  E            1     0     0                1          0   "
      "0:10  chyba programu\n"
      "lost-ter  2026-12-24 11:00:00  E            2     0     0                1          0   "
      "0:10  ztraceny terminal\n"
      "signal-r  2026-12-24 11:00:00  E            3     0     0                1          0   "
      "0:10  ukoncen signalem\n"
      "left-run  2026-12-24 11:00:00  E            4     0     0                1          0   "
      "0:10  stranka opustena\n"
      "n9000000  2026-12-24 11:00:00  N                                         1          0       "
      "  "
      "neskoncil\n"
      "x1000000  2026-12-24 11:00:00  X                                         1          0       "
      "  "
      "zaznam neuplny\n"
      "g1100000  2026-12-24 11:00:00  G                                         2          0  "
      "20:00  zaznam neuplny\n");
}

TEST_F(ReportTest, JoinedAndRepeatedFilesGiveTheSameRows) {
  std::vector<std::string> lines = everyEnding();
  std::string all = file("all.jsonl", joined(lines));
  std::string firstHalf = file("early.jsonl", joined({lines.begin(), lines.begin() + 12}));
  std::string secondHalf = file("late.jsonl", joined({lines.begin() + 12, lines.end()}));
  ReportRequest r = request({all});
  r.csv = true;
  fixture::Printed alone = reportOf(r);
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* said;  // the warning about repeats; "" for none
  };
  // Of the 48 lines the torn one is not counted as a repeat, so the whole file twice gives 47. The
  // early part repeats its 12 lines, and the late part its 36 less the torn one, 35.
  const Case cases[] = {
      {"in two parts", {firstHalf, secondHalf}, ""},
      {"twice", {all, all}, "preskoceno opakovanych radku: 47 "},
      {"a part and the whole", {firstHalf, all}, "preskoceno opakovanych radku: 12 "},
      {"the whole and a part", {all, secondHalf}, "preskoceno opakovanych radku: 35 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.files = c.files;
    fixture::Printed p = reportOf(r);
    EXPECT_EQ(p.status, 0);
    // Equal to the single file's output to the byte, so neither the counts nor the order of rows
    // may depend on how the lines are spread.
    EXPECT_EQ(p.out, alone.out);
    std::size_t warnings = 0;
    // Counts the warnings: one total is wanted, not one per line or file. Stepping `at` past each
    // hit keeps the search from finding the same place for ever.
    for (std::size_t at = 0; (at = p.err.find("opakovanych", at)) != std::string::npos; ++at)
      ++warnings;
    EXPECT_EQ(warnings, *c.said ? 1u : 0u) << p.err;
    EXPECT_NE(p.err.find(c.said), std::string::npos) << p.err;
  }
}

// One run by its id or its candidate: whole outputs in report_golden_test.cpp
// (the record tests/report/golden/one_run.jsonl).

TEST_F(ReportTest, TheItemsOfOneRunAsCsvAndForPeople) {
  // The times chain: an item's `at` plus its `seconds` is the next item's `at`, 13 + 4.182 =
  // 17.182 and 17.182 + 61 = 78.182. The pause of 172800 seconds, two days, falls within item 21
  // and is not in its 10.125 seconds, so item 31 comes as late as 172890.
  std::vector<std::string> lines = {
      R"({"record":"start","run":"r1","seq":1,"format":2,"version":"1.0.0","candidate":"Eva, \"Evka\"","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":"pc","columns":80,"rows":25,"term":"xterm"})",
      R"({"record":"countdown","run":"r1","seq":2,"at":12.5})",
      R"({"record":"item","run":"r1","seq":3,"item":1,"group":1,"picks":[{"entry":3,"text":"spesne"}],"correct":true,"seconds":4.182,"at":13})",
      R"({"record":"item","run":"r1","seq":4,"item":11,"group":2,"typed":"12, \"13\"","correct":false,"seconds":61,"at":17.182})",
      R"({"record":"pause","run":"r1","seq":5,"cause":"hidden","at":80,"seconds":172800})",
      R"({"record":"item","run":"r1","seq":6,"item":21,"group":3,"picks":[{"entry":1,"text":"plyn"},{"entry":4,"text":"vzduch"}],"correct":true,"seconds":10.125,"at":78.182})",
      R"({"record":"item","run":"r1","seq":7,"item":31,"group":4,"typed":"=1+1","correct":false,"seconds":2,"at":172890})",
  };
  ReportRequest r = request({file("run.jsonl", joined(lines))});
  r.run = "r1";
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  const std::string head = "r1,\"Eva, \"\"Evka\"\"\",2026-12-24T10:00:00Z,";
  // The right answers, such as 3 spesne and 9, are not in the record lines; the report adds them.
  // One pick leaves the second pair of cells empty, a typed answer leaves both, and the typed =1+1
  // goes out unchanged.
  EXPECT_EQ(p.out,
            "run,candidate,started,item,group,pick1_entry,pick1_text,pick2_entry,pick2_text,typed,"
            "right_answer,correct,seconds,at,keyed\r\n" +
                head + "1,1,3,spesne,,,,3 spesne,1,4.182,13,\r\n" + head +
                "11,2,,,,,\"12, \"\"13\"\"\",9,0,61,17.182,\r\n" + head +
                "21,3,1,plyn,4,vzduch,,1 plyn | 4 vzduch,1,10.125,78.182,\r\n" + head +
                "31,4,,,,,=1+1,3,0,2,172890,\r\n");

  r.csv = false;
  p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  // In the table a typed answer stands in quotes, with inner quotes doubled, which tells it from a
  // picked one. The start is shown in the fixture's zone, and beside it the local time as the
  // record has it. Groups 5 to 8 are listed with zeros though the run has no answers there.
  EXPECT_EQ(
      p.out,
      "Beh r1\n"
      "Uchazec: Eva, \"Evka\"\n"
      "Zacatek: 2026-12-24 11:00:00 (CET/CEST); na pocitaci behu 2026-12-24T11:00:00+01:00\n"
      "Pocitac: pc, verze 1.0.0, format 2, terminal xterm, 80 x 25\n"
      "Odpocet od: 12.500 s po zacatku\n"
      "Konec: neskoncil\n"
      "Odpovedi: 4, z toho spravne 2\n"
      "Prestavky: 1, celkem 172800.0 s\n"
      "\n"
      "Otazka  Skupina  Odpoved            Spravna odpoved    Vysledek  Cas (s)  Od startu (s)\n"
      "     1        1  3 spesne           3 spesne           spravne     4.182         13.000\n"
      "    11        2  \"12, \"13\"\"         9                  spatne     61.000         "
      "17.182\n"
      "    21        3  1 plyn + 4 vzduch  1 plyn | 4 vzduch  spravne    10.125         "
      "78.182\n"
      "    31        4  \"=1+1\"             3                  spatne      2.000     "
      "172890.000\n"
      "\n"
      "Prestavka od (s)   Delka (s)  Pricina\n"
      "          80.000  172800.000  skryta karta\n"
      "\n"
      "Skupina  Spravne  Zodpovezeno\n"
      "      1        1            1\n"
      "      2        0            1\n"
      "      3        1            1\n"
      "      4        0            1\n"
      "      5        0            0\n"
      "      6        0            0\n"
      "      7        0            0\n"
      "      8        0            0\n");

  r.groups = true;
  r.csv = true;
  p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out.substr(0, p.out.find("\r\n")),
            "run,candidate,started,group,items,answered,right");
  // The heading and one row for each of the eight groups, the four without answers among them.
  EXPECT_EQ(std::count(p.out.begin(), p.out.end(), '\n'), 9);
}

TEST_F(ReportTest, HugeButFiniteTimesArePrintedWhole) {
  // A pause may last a weekend, or, edited, 1e308 seconds: twice that is
  // beyond any double, and the total stands at the largest one.
  Run2 r("h1");
  std::vector<std::string> lines = {r.start(), r.pause("suspend", 1e300, 1e308),
                                    r.pause("suspend", 2, 1e308)};
  ReportRequest q = request({file("huge.jsonl", joined(lines))});
  q.run = "h1";
  fixture::Printed p = reportOf(q);
  ASSERT_EQ(p.status, 0) << p.err;
  // Plain addition would give infinity; the expected text is the largest double written out in
  // full, 309 digits and one decimal.
  const std::string max = fixedText(std::numeric_limits<double>::max(), 1);
  EXPECT_NE(p.out.find("Prestavky: 2, celkem " + max + " s\n"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find(fixedText(1e300, 3) + "  " + fixedText(1e308, 3) + "  pozastaveni (Ctrl+Z)"),
            std::string::npos)
      << p.out;
  for (char c : p.out) {
    ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "only printable text: " << int(c);
  }
  q.run.reset();
  q.csv = true;
  p = reportOf(q);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(csvRows(p.out).at(0)["paused_seconds"], "1.7976931348623157e+308");
}

// One pass: a run's answers come once its start line is known, so those
// that precede it come when it is read.
TEST_F(ReportTest, EveryAnswerOfEveryRunOnceItsStartIsKnown) {
  Run2 a("aaaa"), b("bbbb");
  // Each builder makes its lines in the run's own order, and they are spread over the files
  // afterwards, so the numbering has no gap and the order of reading is what the test varies.
  std::string aStart = a.start("Ann");
  std::string a1 = a.item(1, true);
  std::string bStart = b.start("Ben", "2026-12-25T09:00:00Z", "2026-12-25T10:00:00+01:00");
  std::string b1 = b.item(1, false, 2, 30);
  std::string a2 = a.item(2, true);
  // Ann's start line comes in a later file than her answers.
  std::string early = file("early.jsonl", joined({a1, bStart, b1, a2, a2}));
  std::string late = file("late.jsonl", joined({aStart}));
  ReportRequest r = request({early, late});
  r.answers = true;
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  auto rows = csvRows(p.out);
  ASSERT_EQ(rows.size(), 3u);
  // Ben's start is read before his answer, which can go out first. Ann's two wait through the
  // early file and follow when late.jsonl brings her start, in the order they were read; the
  // second copy of a2 is dropped and counted.
  EXPECT_EQ(rows[0]["run"], "bbbb");
  EXPECT_EQ(rows[0]["candidate"], "Ben");
  EXPECT_EQ(rows[0]["started"], "2026-12-25T09:00:00Z");
  EXPECT_EQ(rows[0]["correct"], "0");
  EXPECT_EQ(rows[0]["at"], "30");
  EXPECT_EQ(rows[1]["run"], "aaaa");
  EXPECT_EQ(rows[1]["candidate"], "Ann");
  EXPECT_EQ(rows[1]["started"], "2026-12-24T10:00:00Z");
  EXPECT_EQ(rows[1]["item"], "1");
  EXPECT_EQ(rows[2]["run"], "aaaa");
  EXPECT_EQ(rows[2]["item"], "2");
  EXPECT_NE(p.err.find("preskoceno opakovanych radku: 1 "), std::string::npos) << p.err;

  r.csv = false;
  p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(
      p.out,
      "Beh       Uchazec  Zacatek (CET/CEST)   Otazka  Skupina  Vysledek   Cas (s)  Od startu "
      "(s)  Odpoved\n"
      "bbbb      Ben      2026-12-25 10:00:00       1        1  spatne       2.000         "
      "30.000  1 w1\n"
      "aaaa      Ann      2026-12-24 11:00:00       1        1  spravne      3.000         "
      "20.000  3 w3\n"
      "aaaa      Ann      2026-12-24 11:00:00       2        1  spravne      3.000         "
      "20.000  1 w1\n");

  // Answers of a run whose start line never comes: after every other, with
  // no start.
  Run2 c("cccc");
  // cccc is read first here but has to come last: not until the input ends is it certain that no
  // start line follows.
  r = request({file("startless.jsonl", joined({c.item(1, true), bStart, b1}))});
  r.answers = true;
  r.csv = true;
  p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  rows = csvRows(p.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["run"], "bbbb");
  EXPECT_EQ(rows[1]["run"], "cccc");
  EXPECT_EQ(rows[1]["started"], "");
}

TEST_F(ReportTest, ExitStatusesAndMessages) {
  Run2 a("aaaa");
  std::string good = file("good.jsonl", joined({a.start(), a.item(1, true), a.end()}));
  std::string junk = file("junk.jsonl", "junk\n{}\n");
  std::string empty = file("empty.jsonl", "");
  std::string blank = file("blank.jsonl", "\n  \n\t\n");
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int status;
    const char* out;  // part of it
    const char* err;  // part of it; "" for none
  };
  // A file that cannot be read makes the status 1 even when another gave rows, and those rows are
  // still printed; an empty file or a junk line beside a good record leaves it 0. /dev/zero has no
  // end, so it has to be turned away by its kind, not by reading it through.
  const Case cases[] = {
      {"a good record", {good}, 0, "dokoncen", ""},
      // Nothing to report on is said, and a failure.
      {"an empty record", {empty}, 1, "", "zaznam je prazdny: neni v nem zadny radek."},
      {"blank lines only", {blank}, 1, "", "zaznam je prazdny: neni v nem zadny radek."},
      {"an empty record beside a good one", {empty, good}, 0, "dokoncen", ""},
      {"nothing readable", {junk}, 1, "", "v zaznamu neni zadny citelny radek."},
      {"readable beside junk", {junk, good}, 0, "dokoncen", "radek 2: chybi pole \"record\""},
      {"a missing file",
       {dir_ + "/missing.jsonl"},
       1,
       "",
       "nelze cist: No such file or directory."},
      {"a missing file beside a good one",
       {good, dir_ + "/missing.jsonl"},
       1,
       "dokoncen",
       "missing.jsonl' nelze cist"},
      {"a folder", {dir_}, 1, "", "nelze cist: je to slozka, ne soubor."},
      {"a device", {"/dev/zero"}, 1, "", "'/dev/zero' nelze cist: je to zarizeni, ne soubor."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectPrinted(reportOf(request(c.files)), c.status, c.out, c.err);
  }
}

TEST_F(ReportTest, OutputThatCannotBeWrittenIsAFailure) {
  Run2 a("aaaa");
  std::vector<std::string> lines = {a.start()};
  for (int i = 1; i <= 80; ++i) lines.push_back(a.item(i, true));
  lines.push_back(a.end());
  std::string path = file("run.jsonl", joined(lines));
  struct Case {
    const char* name;
    bool answers;
    bool closed;  // the descriptor closed rather than a full disk
  };
  const Case cases[] = {{"a full disk, the table", false, false},
                        {"a full disk, every answer", true, false},
                        {"a closed output", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing to /dev/full fails for lack of space, but stdio buffers, so with a short table the
    // error appears at the flush and must be noticed there. The closed case opens the record for
    // reading: should the report's own open get the freed descriptor number, this stream still
    // cannot write into the record.
    std::FILE* out = std::fopen(c.closed ? path.c_str() : "/dev/full", c.closed ? "r" : "w");
    ASSERT_NE(out, nullptr);
    int fd = fileno(out);
    if (c.closed) ::close(fd);
    char* said = nullptr;
    std::size_t size = 0;
    // Not done through reportOf, which makes its own output stream in memory, and that would not
    // fail.
    std::FILE* err = open_memstream(&said, &size);
    ReportRequest r = request({path});
    r.answers = c.answers;
    EXPECT_EQ(runReport(r, out, err), 1);
    std::fclose(err);
    std::string text(said, size);
    std::free(said);
    EXPECT_NE(text.find("dozovu: vystup nelze zapsat: "), std::string::npos) << text;
    // In the closed case the descriptor is already gone, and fclose would close its number a
    // second time.
    if (!c.closed) std::fclose(out);
  }
}

TEST_F(ReportTest, WhatATerminalWouldObeyIsNeverPrinted) {
  // Every text a record holds, crafted.
  const std::string evil = R"(\u001b]0;owned\u0007\u009b2J\u202e)";
  // The raw strings put JSON escapes into the file, which become control characters when the JSON
  // is read: a sequence that sets a terminal's title, ended by BEL, then U+009B with 2J, which
  // clears the screen, and U+202E, which turns the direction of text.
  std::vector<std::string> lines = {
      R"({"record":"start","run":"e1)" + evil + R"(","seq":1,"format":2,"version":"1)" + evil +
          R"(","candidate":"c)" + evil +
          R"(","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":"h)" +
          evil + R"(","columns":80,"rows":25,"term":"t)" + evil + R"("})",
      R"({"record":"item","run":"e1)" + evil +
          R"(","seq":2,"item":1,"group":1,"picks":[{"entry":3,"text":"p)" + evil +
          R"("}],"correct":true,"seconds":3,"at":4})",
      R"({"record":"item","run":"e1)" + evil + R"(","seq":3,"item":11,"group":2,"typed":"t)" +
          evil + R"(","correct":true,"seconds":3,"at":4})",
      R"({"record":"end","run":"e1)" + evil +
          R"(","seq":4,"how":"finished","score":2,"percentage":2.5,"band":1,"rating":"r)" + evil +
          R"(","answered":2,"pauses":0,"pausedSeconds":0,"testSeconds":9,"ended":"2026-12-24T10:40:00Z"})",
      R"({"record":"bad)" + evil + R"(","run":"zz"})",
  };
  std::string path = file("evil.jsonl", joined(lines));
  struct View {
    const char* name;
    bool csv;
    bool answers;
    bool groups;
    bool run;
  };
  const View views[] = {
      {"table", false, false, false, false},       {"answers", false, true, false, false},
      {"groups", false, false, true, false},       {"one run", false, false, false, true},
      {"table as CSV", true, false, false, false}, {"answers as CSV", true, true, false, false},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    ReportRequest r = request({path});
    r.csv = v.csv;
    r.answers = v.answers;
    r.groups = v.groups;
    if (v.run) r.run = "e1";
    fixture::Printed p = reportOf(r);
    ASSERT_EQ(p.status, 0) << p.err;
    for (const std::string& text : {p.out, p.err}) {
      EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
      EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
      EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
    }
    // The bidirectional override is text for a program, never for a terminal.
    bool override = p.out.find("\u202e") != std::string::npos;
    EXPECT_EQ(override, v.csv) << p.out;
    EXPECT_EQ(p.err.find("\u202e"), std::string::npos) << p.err;
    // A control character is replaced, not dropped, and one mark stands for a whole character: ESC
    // gives the first, BEL and the two-byte U+009B the two before 2J. The CSV views replace these
    // as well.
    EXPECT_NE(p.out.find("?]0;owned??2J"), std::string::npos) << p.out;
  }
}

TEST_F(ReportTest, RecordsOfRealRunsReadBack) {
  std::string path = dir_ + "/runs.jsonl";
  struct Run {
    const char* candidate;
    int rightUpTo;  // items answered right: 1 .. rightUpTo-1, then Enter everywhere
  };
  // The number is the first item left to Enter: 81 leaves none, 31 leaves items 31 to 80, and 1
  // leaves all 80.
  const Run runs[] = {{"Jan Novák", 81}, {"Žofie", 31}, {"Eva", 1}};
  int n = 0;
  for (const Run& run : runs) {
    HeadlessPlatform p;
    testkit::scriptRightUpTo(p, run.rightUpTo);
    // Items 21 to 30 get a second Enter, as they take two picks, so the last run sends 90 in this
    // loop. With one too few, the keys meant for later items would go to the wrong ones.
    for (int i = run.rightUpTo; i <= 80; ++i) {
      p.keys("\r");
      if (i >= 21 && i <= 30) p.keys("\r");
    }
    p.after(20).keys(" ").after(1).keys("x");
    std::string error;
    // Opened anew for each run on the same path, so opening must add to the file and not start it
    // over: three rows are expected at the end.
    auto recordFile = record::RecordFile::open(path, error);
    ASSERT_NE(recordFile, nullptr) << error;
    ++n;
    record::RunInfo info;
    info.version = "1.0.0";
    info.runId = "run-" + std::to_string(n);
    info.candidate = run.candidate;
    info.startedUtc = "2026-12-0" + std::to_string(n) + "T10:00:00Z";
    info.startedLocal = "2026-12-0" + std::to_string(n) + "T11:00:00+01:00";
    info.host = "ucebna";
    info.columns = 80;
    info.rows = 25;
    info.term = "xterm";
    // The clock refers to `p`, and the recorder is handed the file that `recordFile` owns; both
    // are declared earlier and so outlive it.
    record::RunRecorder recorder(*recordFile, info, [&p] { return p.now(); });
    ASSERT_TRUE(recorder.begin());
    EXPECT_EQ(app::runRecorded(p, recorder), 0);
  }
  ReportRequest r = request({path});
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  auto rows = csvRows(p.out);
  ASSERT_EQ(rows.size(), 3u);
  // Items 1 to 30 right, then Enter everywhere: item 64 too.
  const char* scores[] = {"80", "31", "2"};
  // Enter on items 31 to 80 earns one point, as the second run shows, so the 2 of the third run
  // means that Enter is right once more among the first 30.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]["end"], "finished");
    EXPECT_EQ(rows[i]["complete"], "1");
    // The recorder writes format 3, while the Run2 lines above are format 2; the report has to
    // read both.
    EXPECT_EQ(rows[i]["format"], "3");
    EXPECT_EQ(rows[i]["local"], "2026-12-0" + std::to_string(i + 1) + "T11:00:00+01:00");
    EXPECT_EQ(rows[i]["score"], scores[i]);
    EXPECT_EQ(rows[i]["right"], scores[i]);
    EXPECT_EQ(rows[i]["answered"], "80");
  }
}

}  // namespace
}  // namespace dozovu::report

namespace dozovu::report {
namespace {

// Standard input (its size unknown) is read on threads, and its answers as
// CSV are formatted on threads: the same rows, in the same order, as the
// same lines in a small file read on one.
TEST_F(ReportTest, AnswersFormattedOnThreadsComeInTheSameOrder) {
  std::vector<std::string> lines;
  for (int r = 0; r < 120; ++r) {
    Run2 run("run-" + std::to_string(r));
    std::vector<std::string> mine = {
        run.start("C-" + std::to_string(r), "2026-12-24T10:00:00Z", "2026-12-24T11:00:00+01:00")};
    // Answers vary by run and item: right unless i + r divides by 3, and taking i seconds, so that
    // a row in the wrong place changes the text.
    for (int i = 1; i <= 40; ++i) mine.push_back(run.item(i, (i + r) % 3 != 0, i, 10 + i));
    mine.push_back(run.end());
    // Some runs' start lines come at the end, one run has none.
    if (r % 9 == 0) std::rotate(mine.begin(), mine.begin() + 1, mine.end());
    // Run 50 is not among those rotated above, as 50 % 9 is 5, so its first line is still the
    // start line. The rotation moves the start behind the end line in 14 runs, 0 to 117 in steps
    // of 9.
    if (r == 50) mine.erase(mine.begin());
    lines.insert(lines.end(), mine.begin(), mine.end());
  }
  std::string text = joined(lines);
  ReportRequest r = request({file("runs.jsonl", text)});
  r.answers = true;
  r.csv = true;
  fixture::Printed alone = reportOf(r);
  ASSERT_EQ(alone.status, 0) << alone.err;

  r.files = {"-"};
  fixture::Printed piped;
  {
    fixture::StdinFrom pipe(text);
    piped = reportOf(r);
  }
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, alone.out);
  // 119 runs with a start and 40 answers each, and the 40 of run 50, printed without one: 4800.
  // The count makes sure that the two outputs are not equal merely by lacking the same rows.
  EXPECT_EQ(csvRows(piped.out).size(), 119u * 40 + 40);
}

}  // namespace
}  // namespace dozovu::report
