#include "record/run_recorder.h"

#include <gtest/gtest.h>
#include <signal.h>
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
#include "items/rating.h"
#include "record/record_file.h"
#include "record/signal_line.h"
#include "report/report.h"
#include "run/evaluation.h"
#include "run/program.h"
#include "testkit/harness.h"
#include "testkit/scratch_dir.h"
#include "testkit/scripts.h"

namespace dozovu::record {
namespace {

using nlohmann::json;
using testkit::answerRight;
using testkit::scriptRightUpTo;
using testkit::scriptToFirstItem;

constexpr double kTick = 65536.0 / 1193180.0;

// The whole program with `recorder` listening, as the front ends run it.
int runWith(Platform& platform, RunRecorder& recorder) {
  Program program(platform);
  program.listen(&recorder);
  return program.run();
}

class RecordedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("recorded-run");
    path_ = *dir_ / "run.jsonl";
    std::string error;
    file_ = RecordFile::open(path_, error);
    ASSERT_NE(file_, nullptr) << error;
  }
  void TearDown() override {
    file_.reset();
    dir_.reset();
  }

  static RunInfo info() {
    RunInfo i;
    i.version = "9.9.9";
    i.runId = "run-1";
    i.candidate = "Žofie Šťastná";
    i.startedUtc = "2026-01-02T03:04:05Z";
    i.startedLocal = "2026-01-02T04:04:05+01:00";
    i.host = "zkouska";
    i.columns = 80;
    i.rows = 25;
    i.term = "xterm";
    return i;
  }
  // The whole program with its record; nothing when the script ran dry.
  std::optional<int> run(HeadlessPlatform& p) {
    RunRecorder recorder(*file_, info(), [&p] { return p.now(); });
    EXPECT_TRUE(recorder.begin());
    try {
      return runWith(p, recorder);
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

  std::optional<testkit::ScratchDir> dir_;
  std::string path_;
  std::unique_ptr<RecordFile> file_;
};

void expectStartLine(const json& j) {
  EXPECT_EQ(j, json::parse(R"({"record":"start","run":"run-1","seq":1,"format":3,"version":"9.9.9",
      "candidate":"Žofie Šťastná","started":"2026-01-02T03:04:05Z","local":"2026-01-02T04:04:05+01:00",
      "host":"zkouska","station":null,"rehearsal":false,"columns":80,"rows":25,"term":"xterm"})"));
}

// The line without the fields a test cannot know (the wall clock's).
json withoutClock(json j) {
  j.erase("ended");
  return j;
}

TEST_F(RecordedRunTest, WholeRuns) {
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> script;
    const char* how;
    int score;
    int items;   // item lines: items 1 .. items
    json band;   // number or null
    bool began;  // the countdown was armed: a countdown line, a score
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
       "finished", 80, 80, 8, true, 8 * 36 * kTick, 8 * kTick},
      {"Enter everywhere", enterEverywhere, "finished", 2, 80, 1, true, 8 * 36 * kTick, 8 * kTick},
      {"time-out before any answer",
       [](HeadlessPlatform& p) {
         scriptToFirstItem(p);
         p.after(2400).keys(" ").after(1).keys("x");
       },
       "time-out", 0, 0, 1, true, 2358 * 18 * kTick, 2 * kTick},
      {"time-out after three answers",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 4);
         p.after(2400).keys(" ").after(1).keys("x");
       },
       "time-out", 3, 3, 1, true, 2358 * 18 * kTick, 2 * kTick},
      {"quit from the menu",
       [](HeadlessPlatform& p) { p.keys(" ").key(testkit::kDown).keys("\r").after(3).keys("x"); },
       "quit", 0, 0, nullptr, false, 0, 0},
      {"break in item 5",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 5);
         p.after(7).breakKey();
       },
       // No rating for a test that did not end as a test.
       "break", 4, 4, nullptr, true, 7.0, 0.002},  // taken at once, in the answer field's key poll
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
    const std::size_t first = c.began ? 2 : 1;  // the first item line
    ASSERT_EQ(l.size(), static_cast<std::size_t>(c.items) + first + 1) << text();
    expectStartLine(l.front());
    for (std::size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i]["seq"], i + 1) << l[i];
    if (c.began) {
      EXPECT_EQ(l[1]["record"], "countdown");
      EXPECT_TRUE(l[1]["at"].is_number());
    }
    int correct = 0;
    double shownBefore = 0;
    for (int i = 1; i <= c.items; ++i) {
      const json& item = l[first + static_cast<std::size_t>(i) - 1];
      SCOPED_TRACE(item.dump());
      EXPECT_EQ(item["record"], "item");
      EXPECT_EQ(item["run"], "run-1");
      EXPECT_EQ(item["item"], i);
      EXPECT_EQ(item["group"], (i - 1) / 10 + 1);
      EXPECT_TRUE(item["correct"].is_boolean());
      EXPECT_TRUE(item["seconds"].is_number());
      EXPECT_NE(item.contains("typed"), item.contains("picks"));
      EXPECT_GE(item["at"].get<double>(), shownBefore) << "shown in order";
      shownBefore = item["at"].get<double>();
      correct += item["correct"].get<bool>() ? 1 : 0;
    }
    EXPECT_EQ(correct, c.score);
    const json& end = l.back();
    EXPECT_EQ(end["record"], "end");
    EXPECT_EQ(end["run"], "run-1");
    EXPECT_EQ(end["how"], c.how);
    if (c.began) {
      EXPECT_EQ(end["score"], c.score);
      EXPECT_EQ(end["percentage"], c.score * 1.25);
    } else {
      EXPECT_TRUE(end["score"].is_null()) << "a quit at the menu has no score";
      EXPECT_TRUE(end["percentage"].is_null());
    }
    EXPECT_EQ(end["answered"], c.items);
    EXPECT_EQ(end["pauses"], 0);
    EXPECT_EQ(end["pausedSeconds"], 0);
    EXPECT_TRUE(end["ended"].is_string());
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
  testkit::pick(p, 1);  // item 21: two picks
  testkit::pick(p, 4);
  p.keys("\r");  // item 22, first list
  p.after(30).stop();
  ASSERT_FALSE(run(p).has_value());
  std::vector<json> l = lines();
  ASSERT_EQ(l.size(), 23u) << text();  // the start, the countdown, 21 items
  EXPECT_EQ(l[2]["picks"], json::parse(R"([{"entry":1,"text":"dale"}])")) << l[2];
  EXPECT_EQ(l[3]["picks"], json::parse(R"([{"entry":1,"text":"nacinat"}])")) << l[3];
  EXPECT_EQ(l[3]["correct"], true);
  EXPECT_EQ(l[12]["typed"], "é←7");
  EXPECT_EQ(l[12]["correct"], false);
  EXPECT_EQ(l[22]["item"], 21);
  ASSERT_EQ(l[22]["picks"].size(), 2u);
  EXPECT_EQ(l[22]["picks"][0]["entry"], 1);
  EXPECT_EQ(l[22]["picks"][1]["entry"], 4);
  EXPECT_EQ(l[22]["correct"], true);
}

// Czech letters typed at items 51 to 55, as the keys bring them: a letter
// the screen lacks as its base letter carrying the letter typed (ě), one
// the screen has as its byte (é, á). The field's text and what was keyed
// stand side by side; both are judged right.
TEST_F(RecordedRunTest, LettersKeyedWithTheirMarks) {
  auto type = [](HeadlessPlatform& p, std::initializer_list<Key> keys) {
    for (const Key& k : keys) p.key(k);
    p.keys("\r");
  };
  const Key e = Key::character('e');
  const Key caronE = Key::typedAs('e', U'\u011b');  // ě
  const Key caronZ = Key::typedAs('z', U'\u017e');  // ž
  HeadlessPlatform p;
  scriptRightUpTo(p, 51);
  p.keys("sv");
  type(p, {caronE, Key::character('t'), Key::character('l'), Key::character('o')});  // 51
  p.keys("kv");
  type(p, {caronE, Key::character('t'), Key::character('i'), Key::character('n'),
           Key::character('a')});  // 52
  p.key(caronZ).key(Key::kBackspace).keys("teplom");
  type(p, {e, Key::character('r')});  // 53: what Backspace threw away is not kept
  p.keys("konstrukt");
  type(p, {Key::character(0x82), Key::character('r')});  // 54: é is the screen's own
  p.keys("STR");
  type(p, {Key::character(0xA0), Key::character('N'), Key::character('K'),
           Key::character('A')});  // 55: á in capitals' company
  p.keys("\x87");
  type(p, {Key::character('l'), e, Key::character('n')});  // 56: ç, its letter c
  p.after(30).stop();
  ASSERT_FALSE(run(p).has_value());
  std::vector<json> l = lines();
  ASSERT_EQ(l.size(), 58u) << text();  // the start, the countdown, 56 items
  struct Want {
    int item;
    const char* typed;
    const char* keyed;
  };
  const Want wants[] = {
      {51, "svetlo", "světlo"},           {52, "kvetina", "květina"}, {53, "teplomer", "teplomer"},
      {54, "konstruktér", "konstruktér"}, {55, "STRáNKA", "STRáNKA"}, {56, "çlen", "çlen"},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.item);
    const json& line = l[static_cast<std::size_t>(w.item) + 1];
    EXPECT_EQ(line["item"], w.item);
    EXPECT_EQ(line["typed"], w.typed);
    EXPECT_EQ(line["keyed"], w.keyed);
    EXPECT_EQ(line["correct"], true);
  }
  EXPECT_FALSE(l[2].contains("keyed")) << "a choice item's line: " << l[2];
  EXPECT_EQ(l[12]["keyed"], "9") << "a typed item of ASCII";
}

// The page's lines leave the verdict out; the end line still counts.
TEST_F(RecordedRunTest, LinesWithoutTheVerdict) {
  HeadlessPlatform p;
  scriptRightUpTo(p, 81);
  p.after(20).keys(" ").after(1).keys("x");
  RunRecorder recorder(
      *file_, info(), [&p] { return p.now(); },
      RecorderSettings{.cutOff = Ending::kLeft, .writesCorrect = false});
  ASSERT_TRUE(recorder.begin());
  EXPECT_EQ(runWith(p, recorder), 0);
  std::vector<json> l = lines();
  ASSERT_EQ(l.size(), 83u) << text();
  for (std::size_t i = 2; i < 82; ++i) {
    EXPECT_EQ(l[i]["record"], "item");
    EXPECT_FALSE(l[i].contains("correct")) << l[i];
  }
  EXPECT_EQ(l.back()["score"], 80);
  EXPECT_EQ(l.back()["band"], 8);
}

// The process stopped from outside (SIGSTOP, then SIGCONT) while the test
// runs: the countdown did not count that time, and the record holds it as
// a pause of cause `stopped`, so that item seconds and test seconds agree
// with the screen. A gap of 2 s or less is no pause.
// Row 1 as the screen showed it at the last wait.
class CountdownWatch : public HeadlessPlatform {
 public:
  std::string row1;
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    if (screen() != nullptr) {
      row1.clear();
      for (int col = 1; col <= 80; ++col)
        row1.push_back(static_cast<char>(screen()->at(1, col).ch));
    }
    HeadlessPlatform::awaitEvents(deadline, out);
  }
};

TEST_F(RecordedRunTest, AStoppedProcessIsAPause) {
  struct Case {
    const char* name;
    double stopped;
    bool pause;
  };
  const Case cases[] = {
      {"43 minutes", 43 * 60, true},
      {"five minutes", 300, true},
      {"a second and a half", 1.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    CountdownWatch p;
    scriptToFirstItem(p);
    p.after(3).pause(c.stopped, PauseCause::kStopped).after(2).keys("\r");  // item 1
    p.after(1).breakKey();
    ASSERT_TRUE(run(p).has_value());
    std::vector<json> l = lines();
    // What the countdown showed at the end: the seconds it counted.
    int minutes = 0, seconds = 0;
    ASSERT_GT(p.row1.size(), 4u);
    ASSERT_EQ(std::sscanf(p.row1.c_str() + 4, "Zbyva casu: %d : %d", &minutes, &seconds), 2);
    const double counted = (39 - minutes) * 60 + (59 - seconds);
    const json& end = l.back();
    ASSERT_EQ(end["record"], "end") << text();
    if (c.pause) {
      ASSERT_EQ(l.size(), 5u) << text();  // the start, the countdown, the pause, item 1, the end
      EXPECT_EQ(l[2]["record"], "pause");
      EXPECT_EQ(l[2]["cause"], "stopped");
      EXPECT_NEAR(l[2]["at"].get<double>(), 3, kTick * 18);  // from the tick that fell due
      EXPECT_NEAR(l[2]["seconds"].get<double>(), c.stopped, kTick * 18);
      EXPECT_EQ(end["pauses"], 1);
    } else {
      ASSERT_EQ(l.size(), 4u) << text();
      EXPECT_EQ(end["pauses"], 0);
    }
    const json& item = l[l.size() - 2];
    EXPECT_EQ(item["item"], 1);
    if (c.pause) {
      EXPECT_NEAR(item["seconds"].get<double>(), 5, 18 * kTick);
    }
    EXPECT_NEAR(end["testSeconds"].get<double>(), counted, 2.0)
        << "the record's test seconds and the countdown agree";
  }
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
  ASSERT_EQ(l.size(), 9u) << text();
  EXPECT_EQ(l[1], json::parse(R"({"record":"countdown","run":"run-1","seq":2,"at":0})"));
  EXPECT_EQ(
      l[2],
      json::parse(
          R"({"record":"pause","run":"run-1","seq":3,"cause":"pause-key","at":3,"seconds":10})"));
  EXPECT_EQ(l[3]["item"], 1);
  EXPECT_EQ(l[3]["seconds"], 5.0);
  EXPECT_EQ(l[3]["at"], 0.0);
  EXPECT_EQ(
      l[4],
      json::parse(
          R"({"record":"pause","run":"run-1","seq":5,"cause":"suspend","at":16.5,"seconds":4})"));
  EXPECT_EQ(l[5]["item"], 2);
  EXPECT_EQ(l[5]["seconds"], 1.75);
  EXPECT_EQ(l[5]["at"], 15.0) << "shown when item 1 was answered, pauses included";
  EXPECT_EQ(l[6]["item"], 3);
  EXPECT_EQ(l[6]["seconds"], 0.0);
  EXPECT_EQ(
      l[7],
      json::parse(
          R"({"record":"pause","run":"run-1","seq":8,"cause":"too-small","at":21.25,"seconds":2})"));
  EXPECT_EQ(l[8]["how"], "break");
  EXPECT_EQ(l[8]["pauses"], 3);
  EXPECT_EQ(l[8]["pausedSeconds"], 16.0);
  // The test ran from the start line (time 0) to the end, less 16 s of pauses.
  EXPECT_NEAR(l[8]["testSeconds"].get<double>(), static_cast<double>(p.now()) / 1e9 - 16, 0.0006);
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
  ASSERT_EQ(lines().size(), 11u);  // the start, the countdown, nine items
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
    EXPECT_EQ(first->first, static_cast<std::size_t>(n) + 1) << "the line came before the screen";
    EXPECT_TRUE(std::any_of(first, p.log.end(), [&](const auto& e) {
      return shows(e.second) && e.first == static_cast<std::size_t>(n) + 2;
    }));
  }
}

TEST_F(RecordedRunTest, CutShortKeepsEveryLineAndASignalWritesThePreparedEnd) {
  HeadlessPlatform p;
  scriptRightUpTo(p, 5);
  p.after(9).stop();
  {
    RunRecorder recorder(*file_, info(), [&p] { return p.now(); });
    ASSERT_TRUE(recorder.begin());
    Program program(p);
    program.listen(&recorder);
    EXPECT_THROW(program.run(), ScriptEnd);
    std::vector<json> l = lines();
    ASSERT_EQ(l.size(), 6u) << text();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i) + 1]["item"], i);

    report::ReportRequest request;
    request.files = {path_};
    char* printed = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&printed, &size);
    std::FILE* err = std::fopen("/dev/null", "w");
    EXPECT_EQ(report::runReport(request, out, err), 0);
    std::fclose(out);
    std::fclose(err);
    std::string table(printed, size);
    std::free(printed);
    EXPECT_NE(table.find("neskoncil"), std::string::npos) << table;

    // What a fatal signal's handler does now.
    signal_line::writeFromHandler();
    signal_line::writeFromHandler();  // once only
    l = lines();
    ASSERT_EQ(l.size(), 7u) << text();
    EXPECT_EQ(
        withoutClock(l[6]),
        json::parse(
            R"({"record":"end","run":"run-1","seq":7,"how":"signal","score":4,"percentage":5.0,
        "band":null,"rating":null,"answered":4,"pauses":0,"pausedSeconds":0,
        "testSeconds":0.001})"));  // written a moment after item 5's screen
  }
  // With its recorder gone, a signal writes nothing.
  signal_line::writeFromHandler();
  EXPECT_EQ(lines().size(), 7u);
}

// A signal from outside the moment a line is in the file, before the
// recorder has prepared the line after it. The handler writes the prepared
// line as the real one does; the run then writes nothing more, as if dead.
volatile sig_atomic_t cutOff = 0;

void onCut(int) {
  signal_line::writeFromHandler();
  cutOff = 1;
}

class CutAfterLine final : public RecordSink {
 public:
  CutAfterLine(RecordFile& file, int line) : file_(file), line_(line) {}
  bool append(std::string_view line) override {
    if (cutOff) return true;
    bool kept = file_.append(line);
    if (++appended_ == line_) raise(SIGUSR1);
    return kept;
  }
  void prepareLast(std::string_view line) override {
    if (!cutOff) file_.prepareLast(line);
  }
  void clearLast() override {
    if (!cutOff) file_.clearLast();
  }
  void holdCutOff() override { file_.holdCutOff(); }
  void releaseCutOff() override { file_.releaseCutOff(); }
  std::string fault() const override { return file_.fault(); }

 private:
  RecordFile& file_;
  int line_;
  int appended_ = 0;
};

TEST_F(RecordedRunTest, ASignalRightAfterALineEndsTheRecordOnceAndInOrder) {
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = onCut;
  sigfillset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  // After the start line, the countdown, item 1, item 80, and the end.
  for (int line : {1, 2, 3, 82, 83}) {
    SCOPED_TRACE(line);
    TearDown();
    SetUp();
    cutOff = 0;
    HeadlessPlatform p;
    scriptRightUpTo(p, 81);
    p.after(20).keys(" ").after(1).keys("x");
    {
      CutAfterLine sink(*file_, line);
      RunRecorder recorder(sink, info(), [&p] { return p.now(); });
      ASSERT_TRUE(recorder.begin());
      EXPECT_EQ(runWith(p, recorder), 0);
    }
    EXPECT_EQ(cutOff, 1);
    std::vector<json> l = lines();
    ASSERT_FALSE(l.empty());
    for (std::size_t i = 0; i < l.size(); ++i) {
      ASSERT_EQ(l[i]["seq"], i + 1) << text();
      EXPECT_EQ(l[i]["record"] == "end", i + 1 == l.size()) << text();
    }
    EXPECT_EQ(l.size(), line == 83 ? 83u : static_cast<std::size_t>(line) + 1);
    EXPECT_EQ(l.back()["how"], line == 83 ? "finished" : "signal");
  }
  sigaction(SIGUSR1, &before, nullptr);
}

TEST_F(RecordedRunTest, TheErrorStopLineStillReachesTheBackend) {
  HeadlessPlatform p;
  RunRecorder recorder(*file_, info(), [&p] { return p.now(); });
  recorder.begin();
  Program program(p);
  program.listen(&recorder);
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
    RunRecorder recorder(*file_, info(), [&p] { return p.now(); });
    recorder.begin();
    if (c.started) recorder.testStarted();
    if (c.stopped) recorder.testStopped(*c.stopped);
    recorder.programEnded(c.status, 7);
    recorder.programEnded(c.status, 7);  // one end line, ever
    signal_line::writeFromHandler();     // an orderly end leaves nothing for a signal
    std::vector<json> l = lines();
    ASSERT_EQ(l.size(), c.started ? 3u : 2u) << text();
    const json& end = l.back();
    EXPECT_EQ(end["how"], c.how);
    EXPECT_EQ(end["score"].is_null(), !c.started);
    bool rated = std::string(c.how) == "finished" || std::string(c.how) == "time-out";
    EXPECT_EQ(end["band"].is_null(), !rated) << "a band only for a test that ended as a test";
    EXPECT_EQ(end["rating"].is_null(), !rated);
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
  EXPECT_TRUE(hasShape(localNow(), "20dd-dd-ddTdd:dd:dd+dd:dd") ||
              hasShape(localNow(), "20dd-dd-ddTdd:dd:dd-dd:dd"))
      << localNow();
  RunInfo info = newRunInfo("1.2.3", std::string("X"));
  EXPECT_EQ(info.version, "1.2.3");
  EXPECT_EQ(info.candidate, "X");
  EXPECT_TRUE(hasShape(info.runId, kUuidV4)) << info.runId;
  EXPECT_TRUE(hasShape(info.startedUtc, "20dd-dd-ddTdd:dd:ddZ")) << info.startedUtc;
  EXPECT_EQ(info.startedLocal.size(), 25u) << info.startedLocal;
  EXPECT_NE(newRunInfo("1.2.3", std::nullopt).runId, info.runId);
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

// A sink that keeps its lines and takes `room` of them, then has a fault.
class FillingSink : public RecordSink {
 public:
  explicit FillingSink(std::size_t room) : room_(room) {}
  bool append(std::string_view line) override {
    if (!fault_.empty()) return false;
    if (lines.size() == room_) {
      fault_ = "full";
      prepared.reset();
      return false;
    }
    lines.emplace_back(line);
    return true;
  }
  void prepareLast(std::string_view line) override {
    if (fault_.empty()) prepared = std::string(line);
  }
  void clearLast() override { prepared.reset(); }
  std::string fault() const override { return fault_; }

  std::vector<std::string> lines;
  std::optional<std::string> prepared;

 private:
  std::size_t room_;
  std::string fault_;
};

RunInfo someRun() {
  RunInfo i;
  i.version = "9.9.9";
  i.runId = "run-2";
  return i;
}

TEST(RunRecorderTest, AStartLineThatCannotBeWrittenIsKnownAtOnce) {
  FillingSink sink(0);
  HeadlessPlatform p;
  RunRecorder recorder(sink, someRun(), [&p] { return p.now(); });
  EXPECT_FALSE(recorder.begin());
  EXPECT_EQ(sink.fault(), "full");
  EXPECT_FALSE(sink.prepared.has_value());
}

TEST(RunRecorderTest, AfterAFaultTheRunWritesNoMoreAndTheTestGoesOn) {
  FillingSink sink(5);  // the start, the countdown, items 1 to 3
  HeadlessPlatform p;
  scriptRightUpTo(p, 81);
  p.after(20).keys(" ").after(1).keys("x");
  RunRecorder recorder(sink, someRun(), [&p] { return p.now(); });
  ASSERT_TRUE(recorder.begin());
  EXPECT_EQ(runWith(p, recorder), 0) << "the test went on to its end";
  ASSERT_EQ(sink.lines.size(), 5u);
  EXPECT_EQ(json::parse(sink.lines.back())["item"], 3);
  EXPECT_FALSE(sink.prepared.has_value()) << "no end line for a signal either";
}

// As the page keeps it: nothing before the start menu's first entry, then
// the record from the instructions on, with the facts of that moment.
TEST(RunRecorderTest, ARecordBegunAtTheInstructions) {
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> script;
    int status;
    std::vector<std::string> kinds;  // the lines' kinds, in order
  };
  const Case cases[] = {
      {"quit from the menu",
       [](HeadlessPlatform& p) { p.keys(" ").key(testkit::kDown).keys("\r").after(3).keys("x"); },
       0,
       {}},
      {"a pause and a break at the menu",
       [](HeadlessPlatform& p) { p.keys(" ").after(1).pause(2).after(1).breakKey(); },
       130,
       {}},
      {"a pause on the title screen, then the test and a break in item 1",
       [](HeadlessPlatform& p) { p.after(1).pause(2).keys(" \r\r").after(3).breakKey(); },
       130,
       {"start", "countdown", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillingSink sink(1000);
    HeadlessPlatform p;
    c.script(p);
    int asked = 0;
    Nanos askedAt = -1;
    RunRecorder recorder(sink, BeginAtInstructions{[&] {
                           ++asked;
                           askedAt = p.now();
                           return someRun();
                         }},
                         [&p] { return p.now(); });
    EXPECT_EQ(runWith(p, recorder), c.status);
    std::vector<std::string> kinds;
    for (const std::string& line : sink.lines) kinds.push_back(json::parse(line)["record"]);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(asked, c.kinds.empty() ? 0 : 1);
    if (c.kinds.empty()) continue;
    EXPECT_EQ(askedAt, 3 * HeadlessPlatform::kSecond) << "the facts of the instructions' moment";
    json end = json::parse(sink.lines.back());
    EXPECT_EQ(end["how"], "break");
    EXPECT_EQ(end["pauses"], 0) << "the pause before the record began is not in it";
  }
}

TEST(RunRecorderTest, AFinishedTestStaysFinished) {
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> after;  // on the rating screen
  };
  const Case cases[] = {
      {"a break on the rating screen", [](HeadlessPlatform& p) { p.after(25).breakKey(); }},
      {"a break on the farewell screen",
       [](HeadlessPlatform& p) { p.after(25).keys(" ").after(1).breakKey(); }},
      {"the script stops on the rating screen (the window closed)",
       [](HeadlessPlatform& p) { p.after(25).stop(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillingSink sink(1000);
    HeadlessPlatform p;
    scriptRightUpTo(p, 81);
    c.after(p);
    RunRecorder recorder(sink, someRun(), [&p] { return p.now(); });
    ASSERT_TRUE(recorder.begin());
    try {
      runWith(p, recorder);
    } catch (const ScriptEnd&) {
    }
    ASSERT_EQ(sink.lines.size(), 83u);  // the start, the countdown, 80 items, the end
    json end = json::parse(sink.lines.back());
    EXPECT_EQ(end["how"], "finished");
    EXPECT_EQ(end["score"], 80);
    EXPECT_EQ(end["band"], 8);
    EXPECT_FALSE(sink.prepared.has_value()) << "a signal now writes nothing";
  }
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

// At every block: what the screen shows of the result and the last line
// the record holds then.
class ResultWatch : public HeadlessPlatform {
 public:
  const FillingSink* sink = nullptr;
  struct Look {
    bool score;   // the score on row 10
    bool rating;  // the band's text on row 15
    bool timeOut;
    std::string last;  // the record's last line
  };
  std::vector<Look> looks;
  void awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) override {
    auto rowHas = [this](int row, int column, std::string_view text) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (screen()->at(row, column + static_cast<int>(i)).ch !=
            static_cast<std::uint8_t>(text[i]))
          return false;
      }
      return true;
    };
    looks.push_back({rowHas(10, 5, "Na odpovedi jste"), screen()->at(15, 5).ch != ' ',
                     rowHas(10, 30, "Nestihl jsi to."),
                     sink->lines.empty() ? std::string() : sink->lines.back()});
    HeadlessPlatform::awaitEvents(deadline, out);
  }
};

// The test is over once its score is shown (or the time-out notice): the
// end line, band and rating with it, is in the record at the first wait
// after that, before the rating has been drawn, and a run cut off there
// (the window closed half a second after the score) keeps it.
TEST(RunRecorderTest, TheEndLineComesWithTheFirstShowingOfTheResult) {
  constexpr double kScoreAt = 8 * 36 * kTick;      // after the eight groups' waits
  constexpr double kNoticeAt = 2358 * 18 * kTick;  // the countdown run out
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> script;
    const char* how;
    int score;
    int band;
  };
  const Case cases[] = {
      {"finished, cut off half a second after the score",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 81);
         p.after(kScoreAt + 0.5).stop();
       },
       "finished", 80, 8},
      {"timed out, cut off half a second after the notice",
       [](HeadlessPlatform& p) {
         scriptRightUpTo(p, 4);
         p.after(kNoticeAt + 0.5).stop();
       },
       "time-out", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillingSink sink(1000);
    ResultWatch p;
    p.sink = &sink;
    c.script(p);
    RunRecorder recorder(sink, someRun(), [&p] { return p.now(); });
    ASSERT_TRUE(recorder.begin());
    EXPECT_THROW(runWith(p, recorder), ScriptEnd);
    auto shown = std::find_if(p.looks.begin(), p.looks.end(), [](const ResultWatch::Look& l) {
      return (l.score || l.timeOut) && l.last.find("\"record\":\"end\"") != std::string::npos;
    });
    ASSERT_NE(shown, p.looks.end()) << "no wait found the end line with the result shown";
    EXPECT_FALSE(shown->rating) << "the end line waited for the rating";
    ASSERT_FALSE(sink.lines.empty());
    json end = json::parse(sink.lines.back());
    EXPECT_EQ(end["how"], c.how);
    EXPECT_EQ(end["score"], c.score);
    EXPECT_EQ(end["band"], c.band);
    EXPECT_TRUE(end["rating"].is_string());
    EXPECT_EQ(std::count_if(sink.lines.begin(), sink.lines.end(),
                            [](const std::string& l) {
                              return l.find("\"record\":\"end\"") != std::string::npos;
                            }),
              1);
    EXPECT_FALSE(sink.prepared.has_value()) << "a signal now writes nothing";
  }
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

// A rehearsal: the whole test with the clock sixty times as fast reaches
// its time-out after some 39 real seconds; the record says it is a
// rehearsal and counts real seconds.
TEST(RunRecorderTest, ARehearsalTimesOutInUnderFortySeconds) {
  FillingSink sink(1000);
  HeadlessPlatform p;
  scriptToFirstItem(p);
  p.after(60).keys(" ").after(1).keys("x");
  RunInfo info = someRun();
  info.rehearsal = true;
  RunRecorder recorder(sink, info, [&p] { return p.now(); });
  ASSERT_TRUE(recorder.begin());
  Program program(p, ProgramSettings{.clockSpeed = 60});
  program.listen(&recorder);
  EXPECT_EQ(program.run(), 0);
  ASSERT_GE(sink.lines.size(), 3u);
  EXPECT_EQ(json::parse(sink.lines.front())["rehearsal"], true);
  json end = json::parse(sink.lines.back());
  EXPECT_EQ(end["how"], "time-out");
  EXPECT_NEAR(end["testSeconds"].get<double>(), 2358 * 18 * kTick / 60, 2 * kTick / 60);
  EXPECT_LT(end["testSeconds"].get<double>(), 40.0);
}

}  // namespace
}  // namespace dozovu::record
