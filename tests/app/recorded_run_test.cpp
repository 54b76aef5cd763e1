#include "app/recorded_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "console/clock_service.h"
#include "console/headless_platform.h"
#include "console/signal_line.h"
#include "items/rating.h"
#include "record/record_report.h"
#include "run/evaluation.h"
#include "run/program.h"
#include "testkit/harness.h"
#include "testkit/scripts.h"

namespace dozovu::record {
namespace {

using nlohmann::json;
using testing::answerRight;
using testing::scriptRightUpTo;
using testing::scriptToFirstItem;

constexpr double kTick = 65536.0 / 1193180.0;

class RecordedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "recorded-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/run.jsonl";
    std::string error;
    file_ = RecordFile::open(path_, error);
    ASSERT_NE(file_, nullptr) << error;
  }
  void TearDown() override {
    file_.reset();
    std::filesystem::remove_all(dir_);
  }

  static RunInfo info() {
    return RunInfo{"9.9.9", "run-1", "Žofie Šťastná", "2026-01-02T03:04:05Z", 80, 25, "xterm"};
  }
  // The whole program with its record; nothing when the script ran dry.
  std::optional<int> run(HeadlessPlatform& p) {
    try {
      return app::runRecorded(p, *file_, info());
    } catch (const ScriptEnd&) {
      return std::nullopt;
    }
  }
  std::string text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<json> lines() const {
    std::vector<json> out;
    std::istringstream in(text());
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
  }

  std::string dir_;
  std::string path_;
  std::unique_ptr<RecordFile> file_;
};

void expectStartLine(const json& j) {
  EXPECT_EQ(j, json::parse(R"({"record":"start","format":1,"run":"run-1","version":"9.9.9",
      "candidate":"Žofie Šťastná","started":"2026-01-02T03:04:05Z","columns":80,"rows":25,"term":"xterm"})"));
}

TEST_F(RecordedRunTest, WholeRuns) {
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> script;
    const char* how;
    int score;
    int items;  // item lines: items 1 .. items
    json band;  // number or null
    double testSeconds;
    double within;
  };
  const auto enterEverywhere = [](HeadlessPlatform& p) {
    scriptToFirstItem(p);
    for (int i = 0; i < 90; ++i) p.keys("\r");  // items 21 to 30 take two
    p.after(20).keys(" ").after(1).keys("x");
  };
  const Case cases[] = {
      {"all right",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 81);
         p.after(20).keys(" ").after(1).keys("x");
       },
       "finished", 80, 80, 8, 8 * 36 * kTick, 8 * kTick},
      {"Enter everywhere", enterEverywhere, "finished", 2, 80, 1, 8 * 36 * kTick, 8 * kTick},
      {"time-out before any answer",
       [](HeadlessPlatform& p) {
         scriptToFirstItem(p);
         p.after(2400).keys(" ").after(1).keys("x");
       },
       "time-out", 0, 0, 1, 2358 * 18 * kTick, 2 * kTick},
      {"time-out after three answers",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 4);
         p.after(2400).keys(" ").after(1).keys("x");
       },
       "time-out", 3, 3, 1, 2358 * 18 * kTick, 2 * kTick},
      {"quit from the menu",
       [](HeadlessPlatform& p) { p.keys(" ").key(testing::kDown).keys("\r").after(3).keys("x"); },
       "quit", 0, 0, nullptr, 0, 0},
      {"break in item 5",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 5);
         p.after(7).breakKey();
       },
       "break", 4, 4, 1, 7.0, 0.002},  // taken at once, in the answer field's key poll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    HeadlessPlatform p;
    c.script(p);
    std::optional<int> status = run(p);
    ASSERT_TRUE(status.has_value()) << "the script ran dry";
    std::vector<json> l = lines();
    ASSERT_EQ(l.size(), static_cast<std::size_t>(c.items) + 2) << text();
    expectStartLine(l.front());
    int correct = 0;
    for (int i = 1; i <= c.items; ++i) {
      const json& item = l[static_cast<std::size_t>(i)];
      SCOPED_TRACE(item.dump());
      EXPECT_EQ(item["record"], "item");
      EXPECT_EQ(item["run"], "run-1");
      EXPECT_EQ(item["item"], i);
      EXPECT_EQ(item["group"], (i - 1) / 10 + 1);
      EXPECT_TRUE(item["correct"].is_boolean());
      EXPECT_TRUE(item["seconds"].is_number());
      EXPECT_NE(item.contains("typed"), item.contains("picks"));
      correct += item["correct"].get<bool>() ? 1 : 0;
    }
    EXPECT_EQ(correct, c.score);
    const json& end = l.back();
    EXPECT_EQ(end["record"], "end");
    EXPECT_EQ(end["run"], "run-1");
    EXPECT_EQ(end["how"], c.how);
    EXPECT_EQ(end["score"], c.score);
    EXPECT_EQ(end["percentage"], c.score * 1.25);
    EXPECT_EQ(end["band"], c.band);
    if (c.band.is_null()) {
      EXPECT_TRUE(end["rating"].is_null());
    } else {
      int band = c.band.get<int>();
      std::string first(ratingBands()[static_cast<std::size_t>(band - 1)].lines[0]);
      EXPECT_EQ(end["rating"].get<std::string>().substr(0, first.size()), first);
    }
    EXPECT_NEAR(end["testSeconds"].get<double>(), c.testSeconds, c.within);
    // Every line begins with its kind, for people reading the file.
    std::istringstream in(text());
    std::string line;
    while (std::getline(in, line)) EXPECT_EQ(line.substr(0, 10), "{\"record\":") << line;
  }
}

TEST_F(RecordedRunTest, AnswersAsGiven) {
  HeadlessPlatform p;
  scriptToFirstItem(p);
  for (int i = 1; i <= 10; ++i) p.keys("\r");  // items 1 to 10: whatever the list opens on
  p.keys(
      "\x82\x1b"
      "7\r");  // item 11: typed CP437 bytes
  for (int i = 12; i <= 20; ++i) answerRight(p, i);
  testing::pick(p, 1);  // item 21: two picks
  testing::pick(p, 4);
  p.keys("\r");  // item 22, first list
  p.after(30).stop();
  ASSERT_FALSE(run(p).has_value());
  std::vector<json> l = lines();
  ASSERT_EQ(l.size(), 22u) << text();
  EXPECT_EQ(l[1]["picks"], json::parse(R"([{"entry":1,"text":"dale"}])")) << l[1];
  EXPECT_EQ(l[2]["picks"], json::parse(R"([{"entry":1,"text":"nacinat"}])")) << l[2];
  EXPECT_EQ(l[2]["correct"], true);
  EXPECT_EQ(l[11]["typed"], "é←7");
  EXPECT_EQ(l[11]["correct"], false);
  EXPECT_EQ(l[21]["item"], 21);
  ASSERT_EQ(l[21]["picks"].size(), 2u);
  EXPECT_EQ(l[21]["picks"][0]["entry"], 1);
  EXPECT_EQ(l[21]["picks"][1]["entry"], 4);
  EXPECT_EQ(l[21]["correct"], true);
}

TEST_F(RecordedRunTest, ItemTimesLeavePausesOut) {
  HeadlessPlatform p;
  scriptToFirstItem(p);
  p.after(3).pause(10).after(2).keys("\r");                            // item 1: 5 s
  p.after(1.5).pause(4, PauseCause::kSuspend).after(0.25).keys("\r");  // item 2: 1.75 s
  p.after(0.0004).keys("\r");                                          // item 3: to the millisecond
  p.after(0.5).pause(2, PauseCause::kTooSmall).after(1).breakKey();
  ASSERT_TRUE(run(p).has_value());
  std::vector<json> l = lines();
  ASSERT_EQ(l.size(), 8u) << text();
  EXPECT_EQ(
      l[1],
      json::parse(R"({"record":"pause","run":"run-1","cause":"pause-key","at":3,"seconds":10})"));
  EXPECT_EQ(l[2]["item"], 1);
  EXPECT_EQ(l[2]["seconds"], 5.0);
  EXPECT_EQ(
      l[3],
      json::parse(R"({"record":"pause","run":"run-1","cause":"suspend","at":16.5,"seconds":4})"));
  EXPECT_EQ(l[4]["item"], 2);
  EXPECT_EQ(l[4]["seconds"], 1.75);
  EXPECT_EQ(l[5]["item"], 3);
  EXPECT_EQ(l[5]["seconds"], 0.0);
  EXPECT_EQ(l[6],
            json::parse(
                R"({"record":"pause","run":"run-1","cause":"too-small","at":21.25,"seconds":2})"));
  EXPECT_EQ(l[7]["how"], "break");
  // The test ran from the start line (time 0) to the end, less 16 s of pauses.
  EXPECT_NEAR(l[7]["testSeconds"].get<double>(), static_cast<double>(p.now()) / 1e9 - 16, 0.0006);
}

// At each wait (where the screen is shown): the lines in the file and the
// item header on the screen.
class WatchingPlatform : public HeadlessPlatform {
 public:
  std::function<std::size_t()> lineCount;
  std::vector<std::pair<std::size_t, std::string>> log;
  void present() override {
    std::string header;
    for (int c = 60; c <= 75; ++c) header.push_back(static_cast<char>(screen()->at(1, c).ch));
    log.emplace_back(lineCount(), header);
    HeadlessPlatform::present();
  }
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    // Each block, too: the lines written meanwhile, under the same screen.
    present();
    HeadlessPlatform::awaitEvents(deadline, out);
  }
};

TEST_F(RecordedRunTest, ItemLinesWaitUntilTheNextScreenIsShown) {
  WatchingPlatform p;
  p.lineCount = [this] { return lines().size(); };
  scriptToFirstItem(p);
  for (int n = 1; n <= 9; ++n) answerRight(p.after(1), n);
  p.after(1).stop();
  ASSERT_FALSE(run(p).has_value());
  ASSERT_EQ(lines().size(), 10u);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const std::string next = "Otazka cislo: " + std::to_string(n + 1);
    auto shows = [&](const std::string& header) {
      return header.compare(0, next.size(), next) == 0 && !std::isdigit(header[next.size()]);
    };
    auto first =
        std::find_if(p.log.begin(), p.log.end(), [&](const auto& e) { return shows(e.second); });
    ASSERT_NE(first, p.log.end());
    // Shown without item n's line in the file; the line follows before the next key.
    EXPECT_EQ(first->first, static_cast<std::size_t>(n)) << "the line came before the screen";
    EXPECT_TRUE(std::any_of(first, p.log.end(), [&](const auto& e) {
      return shows(e.second) && e.first == static_cast<std::size_t>(n) + 1;
    }));
  }
}

TEST_F(RecordedRunTest, CutShortKeepsEveryLineAndASignalWritesThePreparedEnd) {
  HeadlessPlatform p;
  scriptRightUpTo(p, 5);
  p.after(9).stop();
  {
    RunRecorder recorder(*file_, info(), p);
    recorder.begin();
    Program program(p, &recorder);
    program.input().addListener(&recorder);
    EXPECT_THROW(program.run(), ScriptEnd);
    std::vector<json> l = lines();
    ASSERT_EQ(l.size(), 5u) << text();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)]["item"], i);

    RecordContents read = readRecord(text());
    ASSERT_EQ(read.runs.size(), 1u);
    EXPECT_FALSE(read.runs[0].end.has_value());
    std::ostringstream table;
    printRunTable(read, false, table);
    EXPECT_NE(table.str().find("neskoncil"), std::string::npos) << table.str();

    // What a fatal signal's handler does now.
    signal_line::writeFromHandler();
    signal_line::writeFromHandler();  // once only
    l = lines();
    ASSERT_EQ(l.size(), 6u) << text();
    EXPECT_EQ(l[5], json::parse(
                        R"({"record":"end","run":"run-1","how":"signal","score":4,"percentage":5.0,
        "band":1,"rating":"Extremne nizky inteligencni kvocient (mene nez 62).Takovy inteligencni kvocient ma jen 2,2 %  populace.",
        "testSeconds":0.001})"));  // written a moment after item 5's screen
  }
  // With its recorder gone, a signal writes nothing.
  signal_line::writeFromHandler();
  EXPECT_EQ(lines().size(), 6u);
}

TEST_F(RecordedRunTest, TheErrorStopLineStillReachesTheBackend) {
  HeadlessPlatform p;
  RunRecorder recorder(*file_, info(), p);
  recorder.begin();
  Program program(p, &recorder);
  program.input().addListener(&recorder);
  std::optional<int> status = program.run([](Context& ctx) { ctx.console.placeCursor(99, 1); });
  ASSERT_EQ(status, 3);
  EXPECT_EQ(p.reported().rfind("Error 5  at pgm-ctr: ", 0), 0u) << p.reported();
}

TEST_F(RecordedRunTest, EndingsByExitStatus) {
  struct Case {
    int status;
    bool started;
    std::optional<bool> stopped;  // testStopped(timedOut) called
    const char* how;
  };
  const Case cases[] = {
      {0, false, {}, "quit"},      {0, true, false, "finished"},   {0, true, true, "time-out"},
      {3, true, {}, "error-stop"}, {1, true, {}, "lost-terminal"}, {1, false, {}, "lost-terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TearDown();
    SetUp();
    HeadlessPlatform p;
    RunRecorder recorder(*file_, info(), p);
    recorder.begin();
    if (c.started) recorder.testStarted();
    if (c.stopped) recorder.testStopped(*c.stopped);
    recorder.finish(c.status, 7);
    signal_line::writeFromHandler();  // an orderly end leaves nothing for a signal
    std::vector<json> l = lines();
    ASSERT_EQ(l.size(), 2u) << text();
    EXPECT_EQ(l[1]["how"], c.how);
    EXPECT_EQ(l[1]["score"], 7);
    EXPECT_EQ(l[1]["band"].is_null(), !c.started);
  }
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

// Whether `s` has `shape`: 'h' stands for a lowercase hex digit, 'd' for a
// decimal digit, 'v' for the UUID variant digit (8, 9, a or b); any other
// character for itself.
bool hasShape(std::string_view s, std::string_view shape) {
  if (s.size() != shape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool digit = c >= '0' && c <= '9';
    switch (shape[i]) {
      case 'h':
        if (!digit && !(c >= 'a' && c <= 'f')) return false;
        break;
      case 'd':
        if (!digit) return false;
        break;
      case 'v':
        if (c != '8' && c != '9' && c != 'a' && c != 'b') return false;
        break;
      default:
        if (c != shape[i]) return false;
    }
  }
  return true;
}

constexpr std::string_view kUuidV4 = "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh";

TEST(RunInfoTest, IdsAreRandomUuidsAndTimesUtc) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string id = randomRunId();
    EXPECT_TRUE(hasShape(id, kUuidV4)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
  std::string now = utcNow();
  EXPECT_TRUE(hasShape(now, "20dd-dd-ddTdd:dd:ddZ")) << now;
  RunInfo info = RunInfo::ofThisRun("1.2.3", std::string("X"));
  EXPECT_EQ(info.version, "1.2.3");
  EXPECT_EQ(info.candidate, "X");
  EXPECT_TRUE(hasShape(info.runId, kUuidV4)) << info.runId;
}

}  // namespace
}  // namespace dozovu::record
