/*
 * Checks the overview of runs that is joined from two sources: what the record holds of each run
 * and the last heartbeat of its page. parseBeat checks the body of a heartbeat, LiveRuns keeps the
 * latest beat by run id, and viewRuns merges beats and snapshots into rows that runsJson writes
 * out. The time is handed in as a number of milliseconds, so the ages are exact and no test has to
 * wait.
 */
#include "serve/live_runs.h"

#include <gtest/gtest.h>

namespace dozovu::serve {
namespace {

TEST(Heartbeat, BodyIsCheckedField_by_field) {
  struct Case {
    const char* body;
    bool taken;
  };
  // Fields may be null or left out. Items 0 and 81 are the first values outside 1 to 80, and
  // seconds must be a number, not text, and not negative.
  const Case cases[] = {
      {R"({"run":"a1","item":5,"secondsLeft":1200,"pause":null})", true},
      {R"({"run":null,"item":null,"secondsLeft":null,"pause":null})", true},
      {R"({"run":"a1","pause":"pause-key"})", true},
      {R"({"run":"a1","pause":"too-small"})", true},
      {R"({"run":"a1","item":0})", false},
      {R"({"run":"a1","item":81})", false},
      {R"({"run":"a1","secondsLeft":-1})", false},
      {R"({"run":"a1","secondsLeft":"10"})", false},
      {R"({"run":"a 1"})", false},
      {R"({"run":7})", false},
      {R"({"run":"a1","pause":"coffee"})", false},
      {R"([1])", false},
      {R"({"run":)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    BeatBody body;
    // An empty result means taken, so it must match the flag of the row.
    EXPECT_EQ(parseBeat(c.body, body).empty(), c.taken);
  }
}

TEST(LiveView, StateComesFromTheRecordAndTheLastHeartbeat) {
  constexpr std::int64_t kNow = 1'000'000;
  auto run = [](const std::string& id, bool ended, std::int64_t newsAt) {
    RunSnapshot s;
    s.run = id;
    s.state.hasStart = true;
    s.state.candidate = "K-" + id;
    s.state.started = "2026-12-31T09:00:0" + id + "Z";
    s.state.ended = ended;
    s.state.how = ended ? "finished" : "";
    s.state.score = ended ? std::optional<int>(40) : std::nullopt;
    s.state.newsAtMs = newsAt;
    // Differs from the 4 of the heartbeats, so the item in a view tells which source it came from.
    s.state.lastItem = 3;
    return s;
  };
  auto beat = [](std::int64_t at, const std::string& pause) {
    Beat b;
    b.atMs = at;
    b.pause = pause;
    b.item = 4;
    b.secondsLeft = 1500;
    return b;
  };
  std::vector<RunSnapshot> record = {
      run("1", false, kNow - 100'000),  // heard lately
      run("2", false, kNow - 100'000),  // paused
      run("3", false, kNow - 100'000),  // nothing for over 90 s
      run("4", true, kNow - 500'000),   // ended long ago
      run("5", false, kNow - 1'000),    // a line came after the pause's heartbeat
  };
  // Run 3 has its latest sign of life 91 s ago and is gone, while run 1, with an equally old
  // record line, is kept running by a beat 10 s old. In run 5 a line came 4 s after the pause's
  // beat, so the pause is over, yet item and seconds still come from that beat.
  std::unordered_map<std::string, Beat> beats = {
      {"1", beat(kNow - 10'000, "")}, {"2", beat(kNow - 10'000, "hidden")},
      {"3", beat(kNow - 91'000, "")}, {"5", beat(kNow - 5'000, "pause-key")},
      {"6", beat(kNow - 2'000, "")},  // a page whose start line has not come yet
  };
  // Run 6 has no start line in the record, so its candidate can only come from the beat.
  beats["6"].candidate = "K-6";
  struct Expect {
    const char* run;
    const char* state;
    const char* pause;
    std::optional<int> item;
    std::optional<int> secondsLeft;
  };
  const Expect expected[] = {
      {"1", "running", "", 4, 1500}, {"2", "paused", "hidden", 4, 1500},
      {"3", "gone", "", 4, 1500},    {"4", "ended", "", 3, std::nullopt},
      {"5", "running", "", 4, 1500}, {"6", "running", "", 4, 1500},
  };
  std::vector<RunView> views = viewRuns(record, beats, kNow);
  // Five recorded runs and one known only by its beat give six rows; a run in both sources counts
  // once.
  ASSERT_EQ(views.size(), std::size(expected));
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.run);
    auto v =
        std::find_if(views.begin(), views.end(), [&](const RunView& r) { return r.run == e.run; });
    ASSERT_NE(v, views.end());
    EXPECT_EQ(v->state, e.state);
    EXPECT_EQ(v->pause, e.pause);
    EXPECT_EQ(v->item, e.item);
    EXPECT_EQ(v->secondsLeft, e.secondsLeft);
    EXPECT_EQ(v->candidate, std::string("K-") + e.run);
  }
  std::string json = runsJson(views);
  for (const char* field :
       {"\"run\"", "\"candidate\"", "\"item\"", "\"state\"", "\"secondsLeft\"", "\"score\":40"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field;
  }
}

TEST(LiveView, AHeartbeatForAnotherCandidatesRunIsNotTaken) {
  LiveRuns live;
  Beat mine;
  mine.candidate = "K-01";
  EXPECT_EQ(live.heard("a1", mine), LiveRuns::Heard::kKept);
  // The first beat tied the run to K-01. A beat with another candidate is refused and must leave
  // the kept one as it was.
  Beat other;
  other.candidate = "K-02";
  EXPECT_EQ(live.heard("a1", other), LiveRuns::Heard::kNotYours);
  EXPECT_EQ(live.beats().at("a1").candidate, "K-01");
}

}  // namespace
}  // namespace dozovu::serve
