// A recorded run at the terminal: the start line's facts of the terminal,
// and the program run with the recorder listening, to its end line also
// when an exception leaves the program.
#include "app/recorded_run.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "record/record_sink.h"
#include "record/run_recorder.h"
#include "testkit/harness.h"

namespace dozovu::app {
namespace {

using nlohmann::json;

TEST(TerminalRecordedRunTest, TheTerminalsRunInfo) {
  record::RunInfo info = terminalRunInfo("1.2.3", std::string("X"));
  EXPECT_EQ(info.version, "1.2.3");
  EXPECT_EQ(info.candidate, "X");
  EXPECT_EQ(info.runId.size(), 36u) << info.runId;
  EXPECT_TRUE(info.host.has_value());
  EXPECT_FALSE(info.viewport.has_value());
}

class KeptLines : public record::RecordSink {
 public:
  bool append(std::string_view line) override {
    lines.push_back(json::parse(line));
    return true;
  }
  void prepareLast(std::string_view) override {}
  void clearLast() override {}
  std::string fault() const override { return ""; }

  std::vector<json> lines;
};

// A backend that fails as a library can (an exception) at its `failAt`-th
// present.
class FailingPlatform : public HeadlessPlatform {
 public:
  int failAt = 0;
  void present() override {
    if (++presents_ == failAt) throw std::runtime_error("broken");
    HeadlessPlatform::present();
  }

 private:
  int presents_ = 0;
};

TEST(TerminalRecordedRunTest, TheRecordEndsWithTheProgram) {
  struct Case {
    const char* name;
    int failAt;  // 0: never
    const char* how;
  };
  const Case cases[] = {
      {"quit from the menu", 0, "quit"},
      {"an exception out of the program", 1, "error-stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingPlatform p;
    p.failAt = c.failAt;
    p.keys(" ").key(testkit::kDown).keys("\r").after(3).keys("x");
    KeptLines sink;
    record::RunRecorder recorder(sink, terminalRunInfo("1.2.3", std::nullopt),
                                 [&p] { return p.now(); });
    ASSERT_TRUE(recorder.begin());
    if (c.failAt == 0) {
      EXPECT_EQ(runRecorded(p, recorder), 0);
    } else {
      EXPECT_THROW(runRecorded(p, recorder), std::runtime_error);
    }
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0]["record"], "start");
    EXPECT_EQ(sink.lines[1]["record"], "end");
    EXPECT_EQ(sink.lines[1]["how"], c.how);
  }
}

}  // namespace
}  // namespace dozovu::app
