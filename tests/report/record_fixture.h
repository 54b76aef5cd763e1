#pragma once
// Small records for the report's tests: format 2 lines written as the writer
// writes them, files in a temporary folder, standard input from a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "items/item.h"

namespace dozovu::report::fixture {

// A folder of its own for each test, removed after it.
class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes `text` to `name` in the folder; its path.
  std::string file(const std::string& name, const std::string& text) const {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }
  std::string dir_;
};

// The band of a score, from the rating table: 0-5, 6-10, 11-15, 16-25,
// 26-35, 36-60, 61-70, 71-80.
inline int bandOf(int score) {
  const int highest[] = {5, 10, 15, 25, 35, 60, 70, 80};
  int band = 1;
  while (score > highest[band - 1]) ++band;
  return band;
}

// The lines of one run in format 2, numbered as they are made.
class Run2 {
 public:
  explicit Run2(std::string id) : id_(std::move(id)) {}
  // The machine the start line names ("pc-1" unless given).
  Run2& on(std::string host) {
    host_ = std::move(host);
    return *this;
  }
  // A rehearsal's start line.
  Run2& rehearsal() {
    rehearsal_ = true;
    return *this;
  }

  std::string start(const std::string& candidate = "A-1",
                    const std::string& started = "2026-12-24T10:00:00Z",
                    const std::string& local = "2026-12-24T11:00:00+01:00") {
    std::string c = candidate.empty() ? "null" : "\"" + candidate + "\"";
    return head("start") + R"(,"format":2,"version":"1.0.0","candidate":)" + c + R"(,"started":")" +
           started + R"(","local":")" + local + R"(","host":")" + host_ + "\"" +
           (rehearsal_ ? R"(,"rehearsal":true)" : "") +
           R"(,"columns":80,"rows":25,"term":"xterm"})";
  }
  std::string countdown(double at = 12.5) { return head("countdown") + ",\"at\":" + num(at) + "}"; }
  // Item n, right or not, with a real right answer from the item tables
  // (a wrong one: another entry, or "0").
  std::string item(int n, bool right, double seconds = 3, double at = 20) {
    const Item& it = itemByNumber(n);
    std::string answer;
    if (const auto* p = std::get_if<PickIndex>(&it.rule)) {
      int e = right ? p->key : (p->key == 1 ? 2 : 1);
      answer = R"("picks":[{"entry":)" + std::to_string(e) + R"(,"text":"w)" + std::to_string(e) +
               "\"}]";
    } else if (const auto* q = std::get_if<PickPair>(&it.rule)) {
      int a = q->first;
      int b = right ? q->second : (q->second == 2 ? 3 : 2);
      answer = R"("picks":[{"entry":)" + std::to_string(a) + R"(,"text":"w)" + std::to_string(a) +
               R"("},{"entry":)" + std::to_string(b) + R"(,"text":"w)" + std::to_string(b) + "\"}]";
    } else {
      answer = R"("typed":")" + (right ? rightTyped(it) : std::string("0")) + "\"";
    }
    ++answered_;
    if (right) ++score_;
    int group = (n - 1) / 10 + 1;
    return head("item") + ",\"item\":" + std::to_string(n) + ",\"group\":" + std::to_string(group) +
           "," + answer + ",\"correct\":" + (right ? "true" : "false") +
           ",\"seconds\":" + num(seconds) + ",\"at\":" + num(at) + "}";
  }
  std::string pause(const std::string& cause = "pause-key", double at = 30, double seconds = 5) {
    ++pauses_;
    paused_ += seconds;
    return head("pause") + ",\"cause\":\"" + cause + "\",\"at\":" + num(at) +
           ",\"seconds\":" + num(seconds) + "}";
  }
  // The end line for the items and pauses made so far.
  std::string end(const std::string& how = "finished", double testSeconds = 1200,
                  const std::string& ended = "2026-12-24T10:40:00Z") {
    bool rated = how == "finished" || how == "time-out";
    bool began = how != "quit";
    std::string score = began ? std::to_string(score_) : "null";
    std::string percentage = began ? num(score_ * 100.0 / 80.0) : "null";
    std::string band = rated ? std::to_string(bandOf(score_)) : "null";
    std::string rating = rated ? "\"rating text\"" : "null";
    return head("end") + ",\"how\":\"" + how + "\",\"score\":" + score +
           ",\"percentage\":" + percentage + ",\"band\":" + band + ",\"rating\":" + rating +
           ",\"answered\":" + std::to_string(answered_) + ",\"pauses\":" + std::to_string(pauses_) +
           ",\"pausedSeconds\":" + num(paused_) + ",\"testSeconds\":" + num(testSeconds) +
           ",\"ended\":\"" + ended + "\"}";
  }
  // Skips a number, as a line that never reached the file would.
  void lose() { ++seq_; }

 private:
  // A typed item's first key, as the field would hold it.
  static std::string rightTyped(const Item& it) {
    if (const auto* t = std::get_if<TextEquals>(&it.rule)) return t->keys.at(0);
    if (const auto* u = std::get_if<UpperTextEquals>(&it.rule)) return u->keys.at(0);
    return num(std::get<NumberEquals>(it.rule).keys.at(0));
  }
  static std::string num(double x) {
    std::ostringstream s;
    s.precision(17);
    s << x;
    return s.str();
  }
  std::string head(const char* kind) {
    return std::string(R"({"record":")") + kind + R"(","run":")" + id_ + R"(","seq":)" +
           std::to_string(++seq_);
  }
  std::string id_;
  std::string host_ = "pc-1";
  bool rehearsal_ = false;
  int seq_ = 0;
  int score_ = 0;
  int answered_ = 0;
  int pauses_ = 0;
  double paused_ = 0;
};

// Standard input, for as long as it lives, a pipe that a thread fills with
// `text`: an input whose size is not known.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& text) : text_(text) {
    int ends[2];
    if (pipe(ends) != 0) return;
    saved_ = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    writer_ = std::thread([this, out = ends[1]] {
      for (std::size_t at = 0; at < text_.size();) {
        ssize_t n = write(out, text_.data() + at, text_.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(out);
    });
  }
  ~StdinFrom() {
    if (writer_.joinable()) writer_.join();
    if (saved_ >= 0) {
      dup2(saved_, STDIN_FILENO);
      close(saved_);
    }
  }
  StdinFrom(const StdinFrom&) = delete;
  StdinFrom& operator=(const StdinFrom&) = delete;

 private:
  std::string text_;
  int saved_ = -1;
  std::thread writer_;
};

}  // namespace dozovu::report::fixture
