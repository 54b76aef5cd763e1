#pragma once
// The class as it is now: the pages' heartbeats (kept in memory only, never
// in the record) beside what the record holds of each run, and the view of
// both that the admin page shows.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "serve/record_store.h"
#include "serve/tokens.h"

namespace dozovu::serve {

// A run unheard for this long is "page gone" (browsers slow the timers of
// hidden tabs to about once a minute).
inline constexpr std::int64_t kGoneAfterMs = 90'000;
inline constexpr std::size_t kMaxBeats = 200'000;

struct Beat {
  std::optional<int> item;
  std::optional<int> secondsLeft;
  std::string pause;  // empty: not paused
  std::optional<std::string> candidate;
  std::int64_t atMs = 0;
};

// A heartbeat's body: {"run":..., "item":..., "secondsLeft":..., "pause":...}.
struct BeatBody {
  std::optional<std::string> run;
  Beat beat;
};
// Empty and `body` filled when `json` is a heartbeat, else why not.
std::string parseBeat(std::string_view json, BeatBody& body);

class LiveRuns {
 public:
  // kNotYours when the run's last heartbeat came from another candidate;
  // kFull when the table of heartbeats is.
  enum class Heard { kKept, kNotYours, kFull };
  Heard heard(const std::string& run, Beat beat);
  std::unordered_map<std::string, Beat> beats() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Beat> beats_;
};

// One run as the admin page shows it.
struct RunView {
  std::string run;
  std::optional<std::string> candidate;
  std::string started;
  std::optional<int> item;  // the item on screen by the heartbeat, else the last answered
  int answered = 0;
  std::string state;  // "running", "paused", "gone", "ended"
  std::string pause;  // with "paused": pause-key, hidden, too-small
  std::optional<int> secondsLeft;
  std::string how;  // with "ended"
  std::optional<int> score;
  std::string firstReceived;
  std::string lastReceived;
  std::optional<std::int64_t> heardSecondsAgo;
};

// The runs of the record and those only heard of, newest start first.
std::vector<RunView> viewRuns(const std::vector<RunSnapshot>& record,
                              const std::unordered_map<std::string, Beat>& beats,
                              std::int64_t nowMs);
// As `GET /admin/runs.json` gives them: {"now":..., "runs":[...]}.
std::string runsJson(const std::vector<RunView>& runs);

std::int64_t steadyNowMs();

}  // namespace dozovu::serve
