/*
 * Reads records of test runs, one JSON object to a line, and compares the reports made from them
 * with the exact expected text. readRecord sorts the lines into runs and lists the ones it could
 * not use, findRun picks a run by its ID, and printRunTable and printRun write all runs or a
 * single one, as aligned text or as CSV. Those tests work in memory, mostly on the shared kRecord.
 * The fixture at the end goes through files: runReport is checked for its status and both streams,
 * and then for runs that RunRecorder itself has written.
 */
#include "record/record_report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/recorded_run.h"
#include "console/headless_platform.h"
#include "record/record_file.h"
#include "record/run_recorder.h"
#include "testkit/harness.h"
#include "testkit/scripts.h"

namespace dozovu::record {
namespace {

// Two candidates' runs interleaved as runs appending at once leave them, a
// damaged line in the middle, and a third run cut off after two items.
const char* const kRecord =
    R"({"record":"start","format":1,"run":"aaaa1111-0000-4000-8000-000000000001","version":"1.0.0","candidate":"Jan Novák","started":"2026-12-01T08:00:00Z","columns":80,"rows":25,"term":"xterm"}
{"record":"start","format":1,"run":"bbbb2222-0000-4000-8000-000000000002","version":"1.0.0","candidate":"Eva, \"Evka\"","started":"2026-12-01T08:00:05Z","columns":80,"rows":25,"term":null}
{"record":"item","run":"aaaa1111-0000-4000-8000-000000000001","item":1,"group":1,"picks":[{"entry":2,"text":"rychlý"}],"correct":true,"seconds":3.5}
{"record":"item","run":"bbbb2222-0000-4000-8000-000000000002","item":1,"group":1,"picks":[{"entry":1,"text":"dale"}],"correct":false,"seconds":2.25}
{"record":"item","run":"aaaa1111-0000-4000-8000-00
{"record":"pause","run":"aaaa1111-0000-4000-8000-000000000001","cause":"pause-key","at":10,"seconds":4.5}
{"record":"item","run":"aaaa1111-0000-4000-8000-000000000001","item":11,"group":2,"typed":"12, 13","correct":false,"seconds":61}
{"record":"item","run":"aaaa1111-0000-4000-8000-000000000001","item":21,"group":3,"picks":[{"entry":1,"text":"a"},{"entry":4,"text":"b"}],"correct":true,"seconds":10.125}
{"record":"end","run":"aaaa1111-0000-4000-8000-000000000001","how":"time-out","score":2,"percentage":2.5,"band":1,"rating":"Extremne nizky","testSeconds":2331.2}
{"record":"end","run":"bbbb2222-0000-4000-8000-000000000002","how":"break","score":0,"percentage":0,"band":1,"rating":"Extremne nizky","testSeconds":75.5}
{"record":"item","run":"cccc3333-0000-4000-8000-000000000003","item":1,"group":9,"picks":[],"correct":true,"seconds":1}
{"record":"start","format":1,"run":"cccc3333-0000-4000-8000-000000000003","version":"1.0.0","candidate":null,"started":"2026-12-02T09:30:00Z","columns":100,"rows":30,"term":"tmux-256color"}
{"record":"item","run":"cccc3333-0000-4000-8000-000000000003","item":1,"group":1,"picks":[{"entry":2,"text":"x"}],"correct":true,"seconds":4}
{"record":"item","run":"cccc3333-0000-4000-8000-000000000003","item":2,"group":1,"picks":[{"entry":1,"text":"y"}],"correct":true,"seconds":5}
not json at all
{"record":"later","run":"cccc3333-0000-4000-8000-000000000003"}
)";

TEST(RecordReportTest, DamagedLinesAreNamedAndSkipped) {
  RecordContents r = readRecord(kRecord);
  EXPECT_EQ(r.problems, (std::vector<std::string>{
                            "radek 5: neni platny JSON",
                            "radek 11: pole \"group\" ma spatnou hodnotu",
                            "radek 15: neni platny JSON",
                            "radek 16: neznamy druh zaznamu",
                        }));
  // 16 lines less the 4 named above.
  EXPECT_EQ(r.linesRead, 12);
  ASSERT_EQ(r.runs.size(), 3u);
  EXPECT_EQ(r.runs[0].items.size(), 3u);
  EXPECT_EQ(r.runs[0].pauses, 1);
  EXPECT_EQ(r.runs[1].items.size(), 1u);
  EXPECT_EQ(r.runs[2].items.size(), 2u);
  EXPECT_FALSE(r.runs[2].end.has_value());
}

TEST(RecordReportTest, OneRowPerRun) {
  RecordContents r = readRecord(kRecord);
  std::ostringstream table;
  // IDs are cut to eight characters and times rounded to whole seconds: 2331.2 s is 38:51, and
  // 75.5 s goes up to 1:16. The third run has no end record, so its score is counted from its
  // items: 2 right of 80 is 2.5 %, while band and time stay open.
  printRunTable(r, false, table);
  EXPECT_EQ(
      table.str(),
      "Beh       Zacatek (UTC)        Uchazec      Body    %  Pasmo    Cas  Konec\n"
      "aaaa1111  2026-12-01 08:00:00  Jan Novák       2  2.5      1  38:51  vyprsel cas\n"
      "bbbb2222  2026-12-01 08:00:05  Eva, \"Evka\"     0    0      1   1:16  preruseno (Ctrl+C)\n"
      "cccc3333  2026-12-02 09:30:00  -               2  2.5      -      -  neskoncil\n");

  std::ostringstream csv;
  // CSV keeps what the table shortens: the whole ID, the time as recorded and seconds with three
  // decimals. A name with a comma or quotes is wrapped in quotes and its own are doubled. Where
  // the table shows '-', the field is empty.
  printRunTable(r, true, csv);
  EXPECT_EQ(csv.str(),
            "run,started,candidate,score,percentage,band,seconds,end\r\n"
            "aaaa1111-0000-4000-8000-000000000001,2026-12-01T08:00:00Z,Jan "
            "Novák,2,2.5,1,2331.200,vyprsel cas\r\n"
            "bbbb2222-0000-4000-8000-000000000002,2026-12-01T08:00:05Z,\"Eva, "
            "\"\"Evka\"\"\",0,0,1,75.500,"
            "preruseno (Ctrl+C)\r\n"
            "cccc3333-0000-4000-8000-000000000003,2026-12-02T09:30:00Z,,2,2.5,,,neskoncil\r\n");
}

TEST(RecordReportTest, OneRunItemByItemWithTheGroups) {
  RecordContents r = readRecord(kRecord);
  // The pointer leads into r.runs, so r has to outlive it.
  const RunRecord* run = findRun(r, "aaaa");
  ASSERT_NE(run, nullptr);
  std::ostringstream text;
  // Picks are shown as entry number and text, joined by " + ": entries 1 "a" and 4 "b" give "1 a +
  // 4 b". A typed answer stands in quotes, which keeps "12, 13" apart from picks. All eight groups
  // are listed, also those with no answer yet.
  printRun(*run, false, text);
  EXPECT_EQ(text.str(),
            "Beh aaaa1111-0000-4000-8000-000000000001, zacatek 2026-12-01 08:00:00 UTC, uchazec "
            "Jan Novák\n"
            "Konec: vyprsel cas, 2 spravne (2.5 %), pasmo 1, cas testu 38:51\n"
            "Hodnoceni: Extremne nizky\n"
            "Prestavky: 1, celkem 4.500 s\n"
            "\n"
            "Otazka  Skupina  Odpoved    Vysledek  Cas (s)\n"
            "     1        1  2 rychlý   spravne     3.500\n"
            "    11        2  \"12, 13\"   spatne     61.000\n"
            "    21        3  1 a + 4 b  spravne    10.125\n"
            "\n"
            "Skupina  Spravne  Zodpovezeno\n"
            "      1        1            1\n"
            "      2        0            1\n"
            "      3        1            1\n"
            "      4        0            0\n"
            "      5        0            0\n"
            "      6        0            0\n"
            "      7        0            0\n"
            "      8        0            0\n");

  std::ostringstream csv;
  // One header serves two kinds of rows, told apart by the first column. Item rows leave score
  // empty; group rows fill only group and score. The quotes around a typed answer are part of the
  // value, so they are doubled inside the field's own and three stand at each end.
  printRun(*run, true, csv);
  EXPECT_EQ(csv.str(),
            "row,item,group,answer,correct,seconds,score\r\n"
            "item,1,1,2 rychlý,1,3.500,\r\n"
            "item,11,2,\"\"\"12, 13\"\"\",0,61.000,\r\n"
            "item,21,3,1 a + 4 b,1,10.125,\r\n"
            "group,,1,,,,1\r\n"
            "group,,2,,,,0\r\n"
            "group,,3,,,,1\r\n"
            "group,,4,,,,0\r\n"
            "group,,5,,,,0\r\n"
            "group,,6,,,,0\r\n"
            "group,,7,,,,0\r\n"
            "group,,8,,,,0\r\n");
}

TEST(RecordReportTest, RunsByIdOrUniquePrefix) {
  RecordContents r = readRecord(kRecord);
  struct Case {
    const char* id;
    // One letter is enough when a single ID begins with it, so "a" finds run 0. The empty string
    // begins every ID and must find none.
    int run;  // index, -1 for none
  };
  const Case cases[] = {
      {"bbbb2222-0000-4000-8000-000000000002", 1}, {"cccc", 2}, {"a", 0}, {"dddd", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const RunRecord* found = findRun(r, c.id);
    // Addresses are compared, so a copy of the right run would not pass.
    EXPECT_EQ(found, c.run < 0 ? nullptr : &r.runs[static_cast<std::size_t>(c.run)]);
  }
  RecordContents two = readRecord(
      R"({"record":"pause","run":"ab1","cause":"suspend","at":1,"seconds":1}
{"record":"pause","run":"ab2","cause":"suspend","at":1,"seconds":1})");
  // "ab" begins both ab1 and ab2; the answer is no run at all, not the first that fits.
  EXPECT_EQ(findRun(two, "ab"), nullptr) << "ambiguous";
}

TEST(RecordReportTest, WhatATerminalWouldObeyIsNotPrinted) {
  // The control characters are written as JSON escapes, so the line is valid and the reader has no
  // complaint. They become real ones only when the name is decoded, which leaves it to the
  // printing to replace them.
  RecordContents r = readRecord(
      R"({"record":"start","format":1,"run":"e1","version":"1","candidate":"\u001b]0;owned\u0007\u009b2J","started":"2026-12-01T08:00:00Z","columns":80,"rows":25,"term":null})");
  ASSERT_TRUE(r.problems.empty());
  std::ostringstream table;
  printRunTable(r, false, table);
  EXPECT_EQ(table.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(table.str().find('\x07'), std::string::npos);
  // These two bytes are U+009B in UTF-8, a control character that a search for ESC would miss.
  EXPECT_EQ(table.str().find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(table.str().find("?]0;owned??2J"), std::string::npos) << table.str();
}

// Gives every test its own directory, removed with all its files afterwards, so the tests may
// reuse file names.
class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "record-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(ReportFileTest, StatusAndMessages) {
  std::ofstream(dir_ + "/record.jsonl") << kRecord;
  // The first line is no JSON and the second is JSON without a record kind, so nothing in the file
  // can be used.
  std::ofstream(dir_ + "/junk.jsonl") << "junk\n{}\n";
  std::ofstream(dir_ + "/empty.jsonl") << "";
  struct Case {
    std::string path;
    // Without a value the report is the table of all runs; with one it is that run alone.
    std::optional<std::string> run;
    // Damaged lines are reported but keep status 0 as long as others can be read, and an empty
    // file gives just the heading. Status 1 is for a file with no usable line, one that cannot be
    // read, or a run that is not there.
    int status;
    const char* out;  // part of stdout
    const char* err;  // part of stderr ("" for none)
  };
  const Case cases[] = {
      {dir_ + "/record.jsonl", {}, 0, "neskoncil", "', radek 5: neni platny JSON, preskocen."},
      {dir_ + "/record.jsonl", "bbbb", 0, "uchazec Eva", "radek 16"},
      {dir_ + "/record.jsonl", "zzzz", 1, "", "beh 'zzzz' v zaznamu"},
      {dir_ + "/empty.jsonl", {}, 0, "Beh", ""},
      {dir_ + "/junk.jsonl", {}, 1, "", "zadny radek neni citelny"},
      {dir_ + "/missing.jsonl", {}, 1, "", "nelze cist: No such file or directory"},
      {dir_, {}, 1, "", "nelze cist: je to slozka, ne soubor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.run.value_or(""));
    std::ostringstream out, err;
    EXPECT_EQ(runReport(c.path, c.run, false, out, err), c.status);
    EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    // Silence has to be compared outright, because searching for "" would succeed in any text.
    if (*c.err == '\0') {
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
  }
}

TEST_F(ReportFileTest, RecordsOfRealRunsReadBack) {
  std::string path = dir_ + "/runs.jsonl";
  struct Run {
    const char* candidate;
    int rightUpTo;  // items answered right: 1 .. rightUpTo-1, then Enter everywhere
  };
  const Run runs[] = {{"Jan Novák", 81}, {"Žofie", 31}, {"Eva", 1}};
  int n = 0;
  for (const Run& run : runs) {
    HeadlessPlatform p;
    testing::scriptRightUpTo(p, run.rightUpTo);
    // Sends Enter from the first item not answered right up to item 80, and a second one for items
    // 21 to 30. With 81 the loop does not run, with 31 it sends 50 keys, and with 1 it sends 90.
    for (int i = run.rightUpTo; i <= 80; ++i) {
      p.keys("\r");
      if (i >= 21 && i <= 30) p.keys("\r");
    }
    p.after(20).keys(" ").after(1).keys("x");
    std::string error;
    // The path is the same in each round, so the three runs follow one another in a single file.
    auto file = RecordFile::open(path, error);
    ASSERT_NE(file, nullptr) << error;
    RunInfo info;
    info.version = "1.0.0";
    // n also goes into the dates below, where the fixed '0' before it allows for one digit, so up
    // to nine runs.
    info.runId = "run-" + std::to_string(++n);
    info.candidate = run.candidate;
    info.startedUtc = "2026-12-0" + std::to_string(n) + "T10:00:00Z";
    info.startedLocal = "2026-12-0" + std::to_string(n) + "T11:00:00+01:00";
    info.columns = 80;
    info.rows = 25;
    info.term = "xterm";
    // The recorder's clock is the platform's own. The lambda holds p by reference and the recorder
    // is given *file, so both must be declared before it, to be destroyed after it.
    RunRecorder recorder(*file, info, [&p] { return p.now(); });
    // The run's start goes into the record before the test itself runs.
    ASSERT_TRUE(recorder.begin());
    EXPECT_EQ(app::runRecorded(p, recorder), 0);
  }
  std::ostringstream out, err;
  // The second run has items 1 to 30 right and item 64 by a bare Enter: 31 of 80 is 38.75 %. The
  // third presses nothing but Enter and still gets 2 right, which is 2.5 %.
  ASSERT_EQ(runReport(path, std::nullopt, false, out, err), 0);
  EXPECT_EQ(err.str(), "");
  // Items 1 to 30 right, then Enter everywhere: item 64 too.
  EXPECT_EQ(out.str(),
            "Beh    Zacatek (UTC)        Uchazec    Body      %  Pasmo   Cas  Konec\n"
            "run-1  2026-12-01 10:00:00  Jan Novák    80    100      8  0:16  dokoncen\n"
            "run-2  2026-12-02 10:00:00  Žofie        31  38.75      5  0:16  dokoncen\n"
            "run-3  2026-12-03 10:00:00  Eva           2    2.5      1  0:16  dokoncen\n");

  RecordContents r = readRecord([&] {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }());
  ASSERT_EQ(r.runs.size(), 3u);
  for (const RunRecord& run : r.runs) {
    SCOPED_TRACE(run.id);
    // Wrong answers are recorded as well, so every finished run has all 80 items.
    EXPECT_EQ(run.items.size(), 80u);
    ASSERT_TRUE(run.end.has_value());
    // The two numbers come from different lines: one is counted from the items, the other was
    // written at the end of the run.
    EXPECT_EQ(run.correctItems(), run.end->score);
  }
}

}  // namespace
}  // namespace dozovu::record
