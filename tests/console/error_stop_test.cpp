/*
 * Checks the table that turns a call site into one number: the position in `numberedFiles()`,
 * counted from 1, times 10000, plus the line. An empty entry is a gap that still counts, so the
 * files after it keep their numbers.
 */
#include "console/error_stop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace dozovu {
namespace {

// A numbered file that moved without a new entry would report its call
// sites as file 0.
TEST(ErrorStopFilesTest, EveryNumberedFileExistsOnce) {
  const std::filesystem::path root = DOZOVU_SOURCE_DIR;
  std::set<std::string_view> seen;
  int inUse = 0;
  for (std::string_view file : numberedFiles()) {
    if (file.empty()) continue;
    SCOPED_TRACE(std::string(file));
    ++inUse;
    EXPECT_TRUE(std::filesystem::is_regular_file(root / file));
    EXPECT_TRUE(seen.insert(file).second) << "listed twice";
  }
  EXPECT_GT(inUse, 0);
}

TEST(ErrorStopFilesTest, NumberIsFileTimesTenThousandPlusLine) {
  const auto files = numberedFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].empty()) continue;
    SCOPED_TRACE(std::string(files[i]));
    const std::string path = "/somewhere/" + std::string(files[i]);
    EXPECT_EQ(callSiteNumber(CallSite{path.c_str(), 42}), static_cast<int>(i + 1) * 10000 + 42);
  }
  EXPECT_EQ(callSiteNumber(CallSite{"/somewhere/src/run/test_run.cpp", 42}), 42)
      << "a retired path no longer has its number";
}

}  // namespace
}  // namespace dozovu
