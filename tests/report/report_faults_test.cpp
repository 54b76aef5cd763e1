// What the report said wrong about real records: a torn line that ate the
// next file's first line, a cut run called complete, times of two zones side
// by side, verdicts taken from the lines instead of the item tables, too many
// files for the descriptors, an empty record, columns pushed by wide
// characters, a terminal obeying CSV, a workbook library's own lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "record_fixture.h"
#include "report/display_width.h"
#include "report/table_zone.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::csvRows;
using fixture::reportOf;
using fixture::Run2;

class ReportFaultsTest : public fixture::RecordFiles {
 protected:
  static ReportRequest request(std::vector<std::string> files) {
    ReportRequest r;
    r.files = std::move(files);
    return r;
  }
  // A finished run of `items` items, all right, its lines.
  static std::vector<std::string> finished(const std::string& id, const std::string& candidate,
                                           int items = 3) {
    Run2 run(id);
    std::vector<std::string> lines = {run.start(candidate), run.countdown()};
    for (int i = 1; i <= items; ++i) lines.push_back(run.item(i, true));
    lines.push_back(run.end());
    return lines;
  }
  static std::map<std::string, std::string> rowOf(const std::string& csv, const std::string& run) {
    for (auto& row : csvRows(csv)) {
      if (row["run"] == run) return row;
    }
    return {};
  }
  fixture::ZoneForTest zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

// A record cut in half a line (a full disk), joined with the next by cat:
// the next file's first line is read whole, the torn one named once, and
// no run with a broken id appears.
TEST_F(ReportFaultsTest, ATornLineGluedToTheNextIsReadFromTheWholeLine) {
  std::vector<std::string> good = finished("b2000000-good", "K-2");
  const std::string torn = R"({"record":"item","run":"e7b7)";
  // What `cat torn.jsonl good.jsonl` gives, through standard input.
  fixture::StdinFrom in(torn + joined(good));
  ReportRequest r = request({"-"});
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  std::vector<std::map<std::string, std::string>> rows = csvRows(p.out);
  ASSERT_EQ(rows.size(), 1U) << p.out;
  EXPECT_EQ(rows[0]["run"], "b2000000-good");
  EXPECT_EQ(rows[0]["candidate"], "K-2");
  EXPECT_EQ(rows[0]["complete"], "1");
  EXPECT_EQ(rows[0]["score"], "3");
  EXPECT_EQ(p.err,
            "dozovu: standardni vstup, radek 1: radek je useknuty a bez konce radku za nim "
            "pokracuje dalsi; useknuta cast preskocena, dalsi radek precten (soubory zadejte jako "
            "samostatne argumenty, ne spojene).\n");
  // The run asked for by its id finds its start line there too, whether the
  // torn front's run id is cut or whole.
  for (const std::string& front :
       {torn, std::string(R"({"record":"item","run":"e7b7","seq":3,"it)")}) {
    SCOPED_TRACE(front);
    std::string path = file("glued.jsonl", front + joined(good));
    ReportRequest one = request({path});
    one.run = "b2";
    fixture::Printed q = reportOf(one);
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_NE(q.out.find("Uchazec: K-2\n"), std::string::npos) << q.out;
    EXPECT_EQ(q.out.find("Zaznam neuplny"), std::string::npos) << q.out;
  }
}

// A run whose last line was torn is incomplete in every view, whether the
// torn line ends the file or a later run closed it with a newline.
TEST_F(ReportFaultsTest, ARunCutShortIsIncompleteEverywhere) {
  Run2 cut("c3000000-0000-4000-8000-000000000001");
  std::vector<std::string> lines = {cut.start("K-3"), cut.countdown(), cut.item(1, true),
                                    cut.item(2, true)};
  std::string next = cut.item(3, true);
  std::string head = joined(lines) + next.substr(0, 37);  // `head -c37` of the next line
  std::vector<std::string> later = finished("d4000000-later", "K-4");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"torn at the end", head},
      {"closed by a later run", head + "\n" + joined(later)},
      {"torn before its run id", joined(lines) + next.substr(0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = file("cut.jsonl", c.text);
    ReportRequest r = request({path});
    r.csv = true;
    fixture::Printed p = reportOf(r);
    ASSERT_EQ(p.status, 0) << p.err;
    auto row = rowOf(p.out, "c3000000-0000-4000-8000-000000000001");
    EXPECT_EQ(row["complete"], "0") << p.out;
    EXPECT_EQ(row["score"], "");
    EXPECT_NE(p.err.find("radek je useknuty (beh c3000000-0000-4000-8000-000000000001, zaznam "
                         "neuplny), preskocen."),
              std::string::npos)
        << p.err;
    if (c.text.find("d4000000") != std::string::npos) {
      EXPECT_EQ(rowOf(p.out, "d4000000-later")["complete"], "1") << "a run after it is whole";
    }
    r.csv = false;
    p = reportOf(r);
    std::size_t shown = p.out.find("\nc3000000  2026-12-24 11:00:00  K-3");
    ASSERT_NE(shown, std::string::npos) << p.out;
    EXPECT_EQ(p.out.substr(p.out.find('\n', shown + 1) - 14, 14), "zaznam neuplny") << p.out;
  }
}

// Two torn files joined by cat: the second one's torn front must not close
// the first one's torn run id, which made a run that never was (and a
// "lost" line for it in a merged archive).
TEST_F(ReportFaultsTest, TornFrontsGluedTogetherNameOnlyTheirOwnRuns) {
  const std::string id = "c3000000-0000-4000-8000-000000000001";
  Run2 cut(id);
  std::vector<std::string> lines = {cut.start("K-3"), cut.countdown(), cut.item(1, true)};
  std::string tornInId = cut.item(2, true).substr(0, 30);
  ASSERT_EQ(tornInId.find(id), std::string::npos);
  std::string text = joined(lines) + tornInId + R"({"record":"item","run":"e7)" + "\n" +
                     joined(finished("d4000000-later", "K-4"));
  std::string path = file("glued.jsonl", text);
  ReportRequest r = request({path});
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  std::vector<std::map<std::string, std::string>> rows = csvRows(p.out);
  ASSERT_EQ(rows.size(), 2U) << p.out;
  EXPECT_EQ(rowOf(p.out, id)["complete"], "0");
  EXPECT_EQ(rowOf(p.out, "d4000000-later")["complete"], "1");
  EXPECT_NE(p.err.find("(beh " + id + ", zaznam neuplny)"), std::string::npos) << p.err;

  ReportRequest m = request({path});
  m.merge = dir_ + "/merged.jsonl";
  ASSERT_EQ(reportOf(m).status, 0);
  std::ifstream in(*m.merge);
  std::string merged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One lost line, for the run that lost one.
  const std::string lost = R"({"record":"lost","run":")";
  EXPECT_EQ(merged.find(lost), merged.rfind(lost)) << merged;
  EXPECT_NE(merged.find(lost + id + "\"}"), std::string::npos) << merged;
}

// Two runs started at the same moment on a UTC machine and a Prague one:
// the table shows both in one zone and names it; the CSV keeps each run's
// own local time beside UTC.
TEST_F(ReportFaultsTest, TimesOfTwoZonesShowInOne) {
  Run2 utc("a1000000-utc");
  Run2 prague("a2000000-prague");
  std::string path = file(
      "zones.jsonl", joined({utc.start("U", "2026-12-24T15:12:00Z", "2026-12-24T15:12:00+00:00"),
                             prague.start("P", "2026-12-24T15:12:00Z", "2026-12-24T16:12:00+01:00"),
                             utc.end("quit", 0, "2026-12-24T15:13:00Z"),
                             prague.end("quit", 0, "2026-12-24T15:13:00Z")}));
  struct Case {
    const char* name;
    bool utc;
    const char* header;
    const char* shown;
  };
  const Case cases[] = {
      {"this machine's zone", false, "Beh       Zacatek (CET/CEST)", "2026-12-24 16:12:00"},
      {"--utc", true, "Beh       Zacatek (UTC)", "2026-12-24 15:12:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRequest r = request({path});
    r.utc = c.utc;
    fixture::Printed p = reportOf(r);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out.rfind(c.header, 0), 0U) << p.out;
    EXPECT_NE(p.out.find(std::string("a1000000  ") + c.shown), std::string::npos) << p.out;
    EXPECT_NE(p.out.find(std::string("a2000000  ") + c.shown), std::string::npos) << p.out;
  }
  ReportRequest r = request({path});
  r.csv = true;
  fixture::Printed p = reportOf(r);
  auto u = rowOf(p.out, "a1000000-utc");
  auto q = rowOf(p.out, "a2000000-prague");
  EXPECT_EQ(u["started"], q["started"]);
  EXPECT_EQ(u["local"], "2026-12-24T15:12:00+00:00");
  EXPECT_EQ(q["local"], "2026-12-24T16:12:00+01:00");
  EXPECT_EQ(q["ended"], "2026-12-24T15:13:00Z");
  EXPECT_EQ(q["ended_local"], "2026-12-24T16:13:00+01:00");
  // One run viewed: in the table's zone, and as its own machine had it.
  r.csv = false;
  r.run = "a2";
  p = reportOf(r);
  EXPECT_NE(p.out.find("Zacatek: 2026-12-24 16:12:00 (CET/CEST); na pocitaci behu "
                       "2026-12-24T16:12:00+01:00\n"),
            std::string::npos)
      << p.out;
}

// Lines the page writes have no verdict; a forged one says the wrong one.
// The item tables judge every line, and a line that disagrees is named.
TEST_F(ReportFaultsTest, EveryAnswerIsJudgedFromTheItemTables) {
  Run2 run("f5000000");
  std::string right = run.item(1, true);
  std::string wrong = run.item(2, false);
  auto without = [](std::string line) {
    for (const char* v : {",\"correct\":true", ",\"correct\":false"}) {
      std::size_t at = line.find(v);
      if (at != std::string::npos) line.erase(at, std::string(v).size());
    }
    return line;
  };
  auto forged = [](std::string line) {
    std::size_t at = line.find("\"correct\":false");
    return line.replace(at, 15, "\"correct\":true");
  };
  std::string start = run.start("K-5");
  std::string forgedLine = forged(run.item(3, false));
  std::string end = run.end();
  std::string path =
      file("judged.jsonl", joined({start, without(right), without(wrong), forgedLine, end}));
  ReportRequest r = request({path});
  r.run = "f5";
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  std::vector<std::map<std::string, std::string>> rows = csvRows(p.out);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0]["correct"], "1") << "no verdict in the line";
  EXPECT_EQ(rows[1]["correct"], "0") << "no verdict in the line";
  EXPECT_EQ(rows[2]["correct"], "0") << "a verdict the key contradicts";
  EXPECT_EQ(p.err, "dozovu: zaznam '" + path +
                       "', radek 4: beh f5000000, otazka 3: radek uvadi \"correct\": true, podle "
                       "klice otazky je odpoved spatne; plati klic.\n");
  r.run.reset();
  r.csv = true;
  p = reportOf(r);
  EXPECT_EQ(rowOf(p.out, "f5000000")["right"], "1");
}

// Format 3 as the writer writes it: keyed beside typed, rehearsal and
// station on the start line, the cause stopped, and received on a line a
// class server stored.
TEST_F(ReportFaultsTest, FormatThreeIsRead) {
  const std::vector<std::string> lines = {
      R"({"record":"start","run":"r3","seq":1,"format":3,"version":"1.1.0","candidate":"K-7","started":"2026-12-24T10:00:00Z","local":"2026-12-24T10:00:00+00:00","host":null,"station":"Ucebna 3","rehearsal":false,"columns":80,"rows":25,"term":null,"viewport":{"width":1280,"height":800},"received":"2026-12-24T10:00:01.250Z"})",
      R"({"record":"countdown","run":"r3","seq":2,"at":12.5,"received":"2026-12-24T10:00:13.100Z"})",
      R"({"record":"item","run":"r3","seq":3,"item":55,"group":6,"typed":"stranka","keyed":"stránka","seconds":4,"at":20,"received":"2026-12-24T10:00:25.000Z"})",
      R"({"record":"pause","run":"r3","seq":4,"cause":"stopped","at":30,"seconds":600,"received":"2026-12-24T10:11:00.007Z"})",
      R"({"record":"end","run":"r3","seq":5,"how":"left","score":1,"percentage":1.25,"band":null,"rating":null,"answered":1,"pauses":1,"pausedSeconds":600,"testSeconds":40,"ended":"2026-12-24T10:11:00Z","received":"2026-12-24T10:11:00.500Z"})",
      R"({"record":"start","run":"h3","seq":1,"format":3,"version":"1.1.0","candidate":"K-8","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":"pc","station":null,"rehearsal":true,"columns":80,"rows":25,"term":"xterm"})",
      R"({"record":"item","run":"h3","seq":2,"item":1,"group":1,"picks":[{"entry":3,"text":"spesne"}],"correct":true,"seconds":1,"at":2})",
      // The field shows é as it is; judged without its mark, the answer is right.
      R"({"record":"start","run":"m3","seq":1,"format":3,"version":"1.1.0","candidate":"K-9","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":"pc","station":null,"rehearsal":false,"columns":80,"rows":25,"term":"xterm"})",
      R"({"record":"item","run":"m3","seq":2,"item":54,"group":6,"typed":"konstruktér","keyed":"konstruktér","correct":true,"seconds":5,"at":9})",
      R"({"record":"end","run":"h3","seq":3,"how":"time-out","score":1,"percentage":1.25,"band":1,"rating":"x","answered":1,"pauses":0,"pausedSeconds":0,"testSeconds":40,"ended":"2026-12-24T10:01:00Z"})",
  };
  std::string path = file("three.jsonl", joined(lines));
  ReportRequest r = request({path});
  r.csv = true;
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, "");
  auto page = rowOf(p.out, "r3");
  EXPECT_EQ(page["format"], "3");
  EXPECT_EQ(page["complete"], "1");
  EXPECT_EQ(page["right"], "1");
  EXPECT_EQ(page["station"], "Ucebna 3");
  EXPECT_EQ(page["rehearsal"], "0");
  EXPECT_EQ(page["received_first"], "2026-12-24T10:00:01.250Z");
  EXPECT_EQ(page["received_last"], "2026-12-24T10:11:00.500Z");
  EXPECT_EQ(rowOf(p.out, "h3")["rehearsal"], "1");

  r.answers = true;
  p = reportOf(r);
  EXPECT_EQ(rowOf(p.out, "m3")["correct"], "1") << p.out;
  auto answer = rowOf(p.out, "r3");
  EXPECT_EQ(answer["typed"], "stranka");
  EXPECT_EQ(answer["keyed"], "stránka");
  EXPECT_EQ(answer["correct"], "1");

  // For people: the rehearsal marked, the receipt and the cause said.
  r = request({path});
  p = reportOf(r);
  EXPECT_NE(p.out.find("vyprsel cas, nacvik"), std::string::npos) << p.out;
  r.run = "r3";
  p = reportOf(r);
  EXPECT_NE(p.out.find("Prijato serverem: 2026-12-24 11:00:01 az 2026-12-24 11:11:00 "
                       "(CET/CEST) (prvni a posledni radek)\n"),
            std::string::npos)
      << p.out;
  EXPECT_NE(p.out.find("stanice Ucebna 3"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("program zastaven zvenci"), std::string::npos) << p.out;
  // A rehearsal says nothing of the items.
  r = request({path});
  r.items = true;
  r.csv = true;
  p = reportOf(r);
  EXPECT_NE(p.out.find("left-out,,,1,,,,,,,,,,rehearsal\r\n"), std::string::npos) << p.out;
}

// Every input is open only while it is read: more files than descriptors.
TEST_F(ReportFaultsTest, MoreFilesThanDescriptorsAreRead) {
  constexpr int kFiles = 300;
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(file("r" + std::to_string(i) + ".jsonl",
                         joined(finished("run-" + std::to_string(i), "K", 1))));
  }
  std::string outPath = dir_ + "/out.csv";
  pid_t child = fork();
  if (child == 0) {
    rlimit limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    ReportRequest r = request(files);
    r.csv = true;
    std::FILE* err = std::fopen("/dev/null", "w");
    int status = runReport(r, out, err);
    std::fclose(out);
    _exit(status);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(outPath, std::ios::binary);
  std::string csv((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(csvRows(csv).size(), static_cast<std::size_t>(kFiles));
}

// Columns line up by what the terminal shows: wide characters take two
// columns, combining marks and fillers none, whatever the locale.
TEST_F(ReportFaultsTest, ColumnsAlignByDisplayWidth) {
  struct Width {
    const char* text;
    std::size_t columns;
  };
  const Width widths[] = {
      {"K-1", 3},
      {"Jiří", 4},
      {"Jir\xCC\x8Ci", 4},              // r + combining caron
      {"\xF0\x9F\x98\x80", 2},          // an emoji
      {"\xE3\x85\xA4", 2},              // U+3164
      {"\xE6\x9D\xB1\xE4\xBA\xAC", 4},  // two CJK
      {"K1\xE2\x80\x8B", 2},            // a zero-width space
      {"\xE2\x80\xAE", 1},              // U+202E, shown as '?'
  };
  for (const Width& w : widths) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(displayWidth(w.text), w.columns);
  }
  std::vector<std::string> lines;
  for (const char* c :
       {"K-1", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "Jir\xCC\x8Ci", "\xE3\x85\xA4\xE3\x85\xA4"}) {
    Run2 run(std::string("w-") + std::to_string(lines.size()));
    lines.push_back(run.start(c));
    lines.push_back(run.end("quit", 0));
  }
  fixture::Printed p = reportOf(request({file("wide.jsonl", joined(lines))}));
  ASSERT_EQ(p.status, 0) << p.err;
  // The column after the candidate's begins at the same terminal column.
  std::size_t column = std::string::npos;
  std::istringstream rows(p.out);
  for (std::string row; std::getline(rows, row);) {
    std::size_t at = row.find("  0  ");  // the answered count
    if (at == std::string::npos) continue;
    std::size_t shown = displayWidth(row.substr(0, at));
    if (column == std::string::npos) column = shown;
    EXPECT_EQ(shown, column) << row;
  }
  EXPECT_NE(column, std::string::npos) << p.out;
}

// CSV printed to a terminal: the characters that turn the direction of
// text are replaced, as in the views for people; in a file they stay.
TEST_F(ReportFaultsTest, CsvOnATerminalObeysNothing) {
  Run2 run("t6000000");
  std::string path = file("bidi.jsonl", joined({run.start("K\xE2\x80\xAE"
                                                          "1"),
                                                run.end()}));
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::FILE* terminal = fdopen(slave, "w");
  ReportRequest r = request({path});
  r.csv = true;
  std::FILE* err = std::fopen("/dev/null", "w");
  ASSERT_EQ(runReport(r, terminal, err), 0);
  std::fclose(terminal);
  std::fclose(err);
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, n);
  close(master);
  EXPECT_NE(shown.find(",K?1,"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\xE2\x80\xAE"), std::string::npos);
  fixture::Printed p = reportOf(r);
  EXPECT_NE(p.out.find(",K\xE2\x80\xAE"
                       "1,"),
            std::string::npos)
      << "a file keeps it";
}

// The zone the views for people show: this machine's, or UTC.
TEST_F(ReportFaultsTest, TheTablesZone) {
  Timestamp summer = *parseUtcStamp("2026-07-01T10:00:00Z");
  Timestamp winter = *parseUtcStamp("2026-12-24T10:00:00Z");
  setTableZone(false);
  EXPECT_EQ(tableZone().name(), "CET/CEST");
  EXPECT_EQ(tableZone().of(summer).isoText(), "2026-07-01T12:00:00+02:00");
  EXPECT_EQ(tableZone().of(winter).isoText(), "2026-12-24T11:00:00+01:00");
  setTableZone(true);
  EXPECT_EQ(tableZone().name(), "UTC");
  EXPECT_EQ(tableZone().of(winter.shiftedTo(60)).isoText(), "2026-12-24T10:00:00Z");
  setTableZone(false);
}

}  // namespace
}  // namespace dozovu::report
