/*
 * Drives the report with a workbook as its target and checks what is left on the disk, what is
 * said and which status comes back. Records are written to the test's folder, and the folder's
 * listing afterwards shows whether a temporary file stayed behind. Failing writes are provoked by
 * running the report in a child process with a small limit on file size, so the test process
 * itself keeps its own limits. The last test puts the answers' text view under the same limit.
 */
#include "report/xlsx_workbook.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "record_fixture.h"
#include "report_fixture.h"

namespace dozovu::report {
namespace {

using fixture::reportOf;
using fixture::Run2;

class WorkbookTest : public fixture::RecordFiles {
 protected:
  // Each run answers all 80 items, about a third of them wrong, and the run's number shifts which
  // ones. Run 0 misses 3, 6 and so on to 78, 26 in all; run 1 misses 2, 5 and so on to 80, 27 in
  // all.
  std::string record(int runs) {
    std::vector<std::string> lines;
    for (int r = 0; r < runs; ++r) {
      Run2 run("run-" + std::to_string(r));
      lines.push_back(run.start("C-" + std::to_string(r)));
      for (int i = 1; i <= 80; ++i) lines.push_back(run.item(i, (i + r) % 3 != 0));
      lines.push_back(run.end());
    }
    return file("runs.jsonl", joined(lines));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      out.push_back(e.path().filename());
    // A directory is listed in no set order; sorting lets the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(WorkbookTest, AMissingLibraryIsSaid) {
  std::string why;
  // The library's name is a parameter, so its absence can be tested on a machine that has the real
  // one.
  EXPECT_EQ(Workbook::open(dir_ + "/x.xlsx", why, "libdozovu-nothing.so.0"), nullptr);
  EXPECT_NE(why.find("knihovna libdozovu-nothing.so.0 neni k dispozici (Debian: balicek "
                     "libxlsxwriter4)"),
            std::string::npos)
      << why;
}

TEST_F(WorkbookTest, AWholeWorkbookTakesItsName) {
  std::string path = record(3);
  struct Case {
    const char* name;
    std::optional<std::string> run;
  };
  // Both cases write to the same path, so the second also shows a new workbook taking the place of
  // an old one.
  for (const Case& c : {Case{"every run", std::nullopt}, Case{"one run", "run-1"}}) {
    SCOPED_TRACE(c.name);
    ReportRequest r;
    r.files = {path};
    r.run = c.run;
    r.xlsx = dir_ + "/out.xlsx";
    fixture::Printed p = reportOf(r);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(contents(*r.xlsx).substr(0, 2), "PK") << "a zip file";
    EXPECT_EQ(names(), (std::vector<std::string>{"out.xlsx", "runs.jsonl"})) << "no temporary left";
  }
}

TEST_F(WorkbookTest, WhereAWorkbookMayNotGo) {
  std::string path = record(1);
  std::string before = contents(path);
  struct Case {
    const char* name;
    std::string xlsx;
    int status;
    const char* err;
  };
  // Status 2 is for a target refused for what it is, status 1 for an acceptable one that could not
  // be created.
  const Case cases[] = {
      {"over the record read", path, 2, "je jeden ze zaznamu, ktere se ctou"},
      {"a device", "/dev/null", 2, "neni obycejny soubor"},
      {"a folder", dir_, 2, "neni obycejny soubor"},
      {"a missing folder", dir_ + "/none/out.xlsx", 1, "nelze zalozit: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRequest r;
    r.files = {path};
    r.xlsx = c.xlsx;
    fixture::Printed p = reportOf(r);
    EXPECT_EQ(p.status, c.status);
    EXPECT_NE(p.err.find(c.err), std::string::npos) << p.err;
  }
  EXPECT_EQ(contents(path), before);
}

// What the report printed and said, and its status, run in a child process
// whose files may grow to `bytes` (its temporary files too). Its standard
// error is the same file as the report's: whatever a library prints there
// is seen.
struct Limited {
  // Stays -1 when the fork or the wait fails or a signal kills the child, so a crash is not taken
  // for the report's own status 1.
  int status = -1;
  std::string out;
  std::string err;
};
Limited underFileLimit(const ReportRequest& r, const std::string& scratch, rlim_t bytes = 65536) {
  Limited got;
  // Outside the scratch folder, so that names() does not list these two files among what the
  // report left.
  std::string outPath = scratch + "-out.txt";  // beside the scratch folder, as unique
  std::string errPath = scratch + "-err.txt";
  pid_t child = fork();
  if (child == 0) {
    // By default, writing past the limit kills the process with this signal; ignored, the write
    // fails with EFBIG, an error the report can put into words.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    std::FILE* err = std::fopen(errPath.c_str(), "w");
    if (err != nullptr) {
      // Unbuffered, so the report's lines and those a library writes to descriptor 2 land in the
      // order they were written. The duplicated descriptor shares the file position, so neither
      // overwrites the other.
      setvbuf(err, nullptr, _IONBF, 0);
      dup2(fileno(err), STDERR_FILENO);
    }
    int status = runReport(r, out != nullptr ? out : stdout, err != nullptr ? err : stderr);
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent, which would print the test's pending output twice. It flushes nothing, hence the
    // fclose calls before it.
    _exit(status);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    got.status = WEXITSTATUS(status);
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  got.out = read(outPath);
  got.err = read(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return got;
}

TEST_F(WorkbookTest, AFullDiskIsAFailureAndTheOldWorkbookStays) {
  std::string path = record(40);
  // Written by the parent, where no limit applies; the child must then fail without touching it.
  std::string out = file("out.xlsx", "the workbook of yesterday");
  ReportRequest r;
  r.files = {path};
  r.xlsx = out;
  Limited got = underFileLimit(r, dir_);
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("dozovu: sesit '" + out + "' nelze zapsat: "), std::string::npos)
      << got.err;
  EXPECT_EQ(contents(out), "the workbook of yesterday");
  EXPECT_EQ(names(), (std::vector<std::string>{"out.xlsx", "runs.jsonl"})) << "no temporary left";
}

// The workbook library's own lines ("[ERROR] ...", in English) are kept
// from standard error: one line of the report's says it, ending once.
TEST_F(WorkbookTest, AFullDiskIsSaidInOneLine) {
  std::string out = dir_ + "/one.xlsx";
  ReportRequest r;
  r.files = {record(1)};
  r.xlsx = out;
  // Three limits make the writing fail after different amounts, and each must end in the same
  // single line.
  for (rlim_t bytes : {rlim_t{2048}, rlim_t{6144}, rlim_t{12288}}) {
    SCOPED_TRACE(bytes);
    Limited got = underFileLimit(r, dir_, bytes);
    EXPECT_EQ(got.status, 1);
    // rfind from position 0 can match only at the start, so nothing may come before the report's
    // line.
    EXPECT_EQ(got.err.rfind("dozovu: sesit '" + out + "' nelze zapsat: ", 0), 0U) << got.err;
    EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    EXPECT_EQ(got.err.find("[ERROR]"), std::string::npos) << got.err;
    // Two full stops in a row would mean that the reason brought its own and the report added
    // another.
    EXPECT_EQ(got.err.find(".."), std::string::npos) << got.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A workbook writes nothing on standard output: a closed one is no reason
// to refuse.
TEST_F(WorkbookTest, AClosedStandardOutputIsNoHindrance) {
  std::string out = dir_ + "/closed.xlsx";
  ReportRequest r;
  r.files = {record(2)};
  r.xlsx = out;
  // dup gives the stream a descriptor of its own, so closing that one leaves the test's standard
  // output open.
  std::FILE* closed = fdopen(dup(STDOUT_FILENO), "w");
  ASSERT_NE(closed, nullptr);
  int fd = fileno(closed);
  close(fd);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runReport(r, closed, err), 0);
  EXPECT_TRUE(std::filesystem::exists(out));
  std::fclose(closed);  // its descriptor was /dev/null since
  std::fclose(err);
}

// The answers as text wait in a temporary file for every run's widths: a
// full disk there is said as such, and nothing half printed.
TEST_F(WorkbookTest, AFullDiskUnderTheAnswersIsAFailure) {
  ReportRequest r;
  r.files = {record(40)};
  r.answers = true;
  Limited got = underFileLimit(r, dir_);
  EXPECT_EQ(got.status, 1);
  // 40 runs of 80 answers are 3200 rows, too many for 65536 bytes at 21 or more bytes a row. The
  // reason is the system's text for EFBIG.
  EXPECT_EQ(got.err, "dozovu: docasny soubor prehledu nelze zapsat: File too large.\n");
  EXPECT_EQ(got.out, "");
}

}  // namespace
}  // namespace dozovu::report
