// --merge and --erase: one clean record from overlapping, torn and repeated
// files; every kept line byte for byte, runs by their start, lines by seq;
// the table the same as the inputs'; a run that lost a torn line still
// incomplete; nothing written from part of the inputs, over a file that
// exists (without --force) or while another process writes an input.
#include "report/record_merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "record_fixture.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::csvRows;
using fixture::reportOf;
using fixture::Run2;

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string textOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A format 1 run (no seq): a line seen twice is an equal line.
const std::vector<std::string> kOld = {
    R"({"record":"start","format":1,"run":"old-1","version":"1.0.0","candidate":"K-9","started":"2026-12-20T08:00:00Z","columns":80,"rows":25,"term":null})",
    R"({"record":"item","run":"old-1","item":1,"group":1,"picks":[{"entry":3,"text":"spesne"}],"correct":true,"seconds":3})",
    R"({"record":"end","run":"old-1","how":"break","score":1,"percentage":1.25,"band":null,"rating":null,"testSeconds":30})",
};

class RecordMergeTest : public fixture::RecordFiles {
 protected:
  // Two machines' files that overlap: run r1 split over both (two lines in
  // both), run w torn in a but whole in b, run t torn in a alone (its last
  // line, so that no hole in its numbering shows it), run r2 started later
  // but first in a, a format 1 run in both, a line that is not JSON, and
  // runs in neither file's order of start.
  void SetUp() override {
    RecordFiles::SetUp();
    Run2 r2("r2-late");
    Run2 r1("r1-early");
    Run2 w("w-whole");
    Run2 t("t-torn");
    std::vector<std::string> r2l = {r2.start("K-2", "2026-12-24T10:30:00Z"), r2.countdown(),
                                    r2.item(1, true), r2.end()};
    std::vector<std::string> r1l = {r1.start("K-1", "2026-12-24T09:00:00Z"), r1.countdown(),
                                    r1.item(1, true), r1.item(2, false), r1.end()};
    std::vector<std::string> wl = {w.start("K-4", "2026-12-24T08:00:00Z"), w.countdown(),
                                   w.item(1, true), w.item(2, true), w.end()};
    std::vector<std::string> tl = {t.start("K-3", "2026-12-24T11:00:00Z"), t.countdown(),
                                   t.item(1, true), t.item(2, true)};
    // A line the class server stored, with its receipt time: kept as it is.
    r2l[2].insert(r2l[2].size() - 1, R"(,"received":"2026-12-24T10:31:02.125Z")");
    std::string tornT = tl[3].substr(0, 50);
    std::string tornW = wl[2].substr(0, 40);
    a_ = {r2l[0], r2l[1], r1l[0], r1l[1], r1l[2], wl[0],   wl[1],   tornW,
          r2l[2], tl[0],  tl[1],  tl[2],  r2l[3], kOld[0], kOld[1], tornT};
    b_ = {r1l[1], r1l[2], r1l[3], wl[0],   "not a record", wl[1],   wl[2],
          wl[3],  wl[4],  r1l[4], kOld[0], kOld[1],        kOld[2], r2l[1]};
    // In the order of their start, each run's lines by seq.
    for (const std::vector<std::string>* run :
         std::initializer_list<const std::vector<std::string>*>{&kOld, &wl, &r1l, &r2l})
      want_.insert(want_.end(), run->begin(), run->end());
    want_.insert(want_.end(), tl.begin(), tl.begin() + 3);
    want_.emplace_back(R"({"record":"lost","run":"t-torn"})");
    a = file("a.jsonl", joined(a_));
    b = file("b.jsonl", joined(b_));
    out = dir_ + "/merged.jsonl";
  }
  ReportRequest merge(std::vector<std::string> files) {
    ReportRequest r;
    r.files = std::move(files);
    r.merge = out;
    return r;
  }
  // The runs table as CSV, its rows in the order of their run ids.
  static std::vector<std::map<std::string, std::string>> table(std::vector<std::string> files) {
    ReportRequest r;
    r.files = std::move(files);
    r.csv = true;
    auto rows = csvRows(reportOf(r).out);
    std::sort(rows.begin(), rows.end(),
              [](const auto& x, const auto& y) { return x.at("run") < y.at("run"); });
    return rows;
  }

  std::vector<std::string> a_, b_, want_;
  std::string a, b, out;
};

TEST_F(RecordMergeTest, OneCleanRecordFromOverlappingAndTornFiles) {
  fixture::Printed p = reportOf(merge({a, b}));
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(linesOf(out), want_);
  EXPECT_EQ(textOf(out).back(), '\n');
  // The damaged lines named by file and line, and counted.
  for (const std::string& said :
       {"zaznam '" + a + "', radek 8: radek je useknuty (beh w-whole",
        "zaznam '" + a + "', radek 16: radek je useknuty (beh t-torn",
        "zaznam '" + b + "', radek 5: ", std::string("vynechano poskozenych radku: 3."),
        std::string("zapsan: behu 5, radku 20."), std::string("(radek \"lost\"): 1.")}) {
    EXPECT_NE(p.err.find(said), std::string::npos) << said << "\n" << p.err;
  }
  // The report says of the merged record what it said of the inputs.
  auto inputs = table({a, b});
  ASSERT_EQ(inputs.size(), 5U);
  EXPECT_EQ(table({out}), inputs);
  for (const auto& row : inputs) {
    SCOPED_TRACE(row.at("run"));
    EXPECT_EQ(row.at("complete"), row.at("run") == "t-torn" ? "0" : "1");
  }
  // A merged record merged again is the same bytes.
  std::string again = dir_ + "/again.jsonl";
  ReportRequest r = merge({out});
  r.merge = again;
  ASSERT_EQ(reportOf(r).status, 0);
  EXPECT_EQ(textOf(again), textOf(out));
}

TEST_F(RecordMergeTest, ALostRunIsWholeAgainBesideACopyThatHasItsLines) {
  ASSERT_EQ(reportOf(merge({a})).status, 0);
  // The run t whole in another copy: whole by its numbering, no lost line.
  Run2 t("t-torn");
  std::string whole = file("t.jsonl", joined({t.start("K-3", "2026-12-24T11:00:00Z"), t.countdown(),
                                              t.item(1, true), t.item(2, true), t.end()}));
  std::string merged = out;
  out = dir_ + "/whole.jsonl";
  fixture::Printed p = reportOf(merge({merged, whole}));
  ASSERT_EQ(p.status, 0) << p.err;
  std::vector<std::string> lines = linesOf(out);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), R"({"record":"lost","run":"t-torn"})"), 0);
  // Run w, torn in a alone, stays as it was.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), R"({"record":"lost","run":"w-whole"})"), 1);
  for (const auto& row : table({out})) {
    if (row.at("run") == "t-torn") {
      EXPECT_EQ(row.at("complete"), "1");
    }
  }
}

TEST_F(RecordMergeTest, ErasedCandidatesLeaveNoLine) {
  ReportRequest r = merge({a, b});
  r.erase = {"K-1", "K-9", "nobody"};
  fixture::Printed p = reportOf(r);
  ASSERT_EQ(p.status, 0) << p.err;
  std::string text = textOf(out);
  for (const char* gone : {"r1-early", "old-1", "K-1", "K-9"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  for (const char* kept : {"r2-late", "w-whole", "t-torn"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  for (const char* said :
       {"vymazan uchazec 'K-1': behu 1, radku 5.", "vymazan uchazec 'K-9': behu 1, radku 3.",
        "uchazec 'nobody' v zaznamu neni; nic nevymazano."}) {
    EXPECT_NE(p.err.find(said), std::string::npos) << said << "\n" << p.err;
  }
  // A run whose start line is lost cannot be told to be anyone's: said.
  Run2 s("s-startless");
  s.start();
  std::string startless = file("s.jsonl", joined({s.countdown(), s.item(1, true)}));
  r = merge({startless});
  r.force = true;
  r.erase = {"A-1"};
  p = reportOf(r);
  EXPECT_NE(p.err.find("behu bez uvodniho radku, jejichz uchazec neni znam, zustalo 1."),
            std::string::npos)
      << p.err;
}

TEST_F(RecordMergeTest, NothingIsWrittenOverAFileOrFromPartOfTheInputs) {
  struct Case {
    const char* name;
    bool existing;  // OUT is there before
    bool force;
    bool missingInput;
    int status;
    const char* said;
    bool written;
  };
  const Case cases[] = {
      {"a new file", false, false, false, 0, "zapsan", true},
      {"a file there", true, false, false, 2, "uz existuje; prepsat ho lze s --force", false},
      {"a file there, forced", true, true, false, 0, "zapsan", true},
      {"an input missing", false, false, true, 1, "nektery zaznam nelze cist", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(out.c_str());
    if (c.existing) file("merged.jsonl", "kept\n");
    std::vector<std::string> files = {a, b};
    if (c.missingInput) files.push_back(dir_ + "/missing.jsonl");
    ReportRequest r = merge(files);
    r.force = c.force;
    fixture::Printed p = reportOf(r);
    EXPECT_EQ(p.status, c.status) << p.err;
    EXPECT_NE(p.err.find(c.said), std::string::npos) << p.err;
    if (c.written) {
      EXPECT_EQ(linesOf(out), want_);
    } else {
      EXPECT_EQ(textOf(out), c.existing ? "kept\n" : "");
    }
    // No temporary file is left beside it.
    std::size_t beside = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      beside += e.path().filename().string().rfind("merged.jsonl.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(beside, 0U);
  }
  // OUT one of the inputs: read whole before it is replaced.
  out = a;
  ReportRequest r = merge({a, b});
  r.force = true;
  ASSERT_EQ(reportOf(r).status, 0);
  EXPECT_EQ(linesOf(a), want_);
}

// Whether the kernel tells here that a file is open for writing (a lease).
bool leasesHere(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  bool ok = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (ok) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  if (fd >= 0) ::close(fd);
  return ok;
}

TEST_F(RecordMergeTest, AFileAnotherProcessWritesIsRefused) {
  struct Case {
    const char* name;
    bool lockInput;  // the lock a run takes around each line
    bool writeInput;
    bool writeOut;  // OUT, there before, open for writing
  };
  const Case cases[] = {
      {"an input's lock held", true, false, false},
      {"an input open for writing", false, true, false},
      {"the output open for writing", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.writeInput || c.writeOut) && !leasesHere(a)) {
      std::cout << "no leases here: " << c.name << " not tried\n";
      continue;
    }
    ::unlink(out.c_str());
    if (c.writeOut) file("merged.jsonl", "kept\n");
    // Another open file description: its lock holds against ours as another
    // process's would.
    int other =
        ::open(c.writeOut ? out.c_str() : a.c_str(), c.lockInput ? O_RDONLY : O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    if (c.lockInput) {
      ASSERT_EQ(::flock(other, LOCK_EX), 0);
    }
    ReportRequest r = merge({a, b});
    r.force = true;
    fixture::Printed p = reportOf(r);
    ::close(other);
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("prave zapisuje jiny program"), std::string::npos) << p.err;
    EXPECT_EQ(textOf(out), c.writeOut ? "kept\n" : "");
    // Once it is done, the merge goes ahead.
    EXPECT_EQ(reportOf(r).status, 0);
  }
}

TEST(LostLineTest, NamesTheRunInJson) {
  EXPECT_EQ(lostLine("abc"), R"({"record":"lost","run":"abc"})");
  EXPECT_EQ(lostLine("a\"b\\c\x01"), R"({"record":"lost","run":"a\"b\\c\u0001"})");
  EXPECT_EQ(lostLine("\xff"), std::nullopt);
}

}  // namespace
}  // namespace dozovu::report
