/*
 * Takes in the heartbeats that pages send and lays them beside the record's runs for the admin
 * page. A body goes through parseBeat, which leaves the candidate and the arrival time to its
 * caller; heard then keeps the newest beat of a run under the mutex. beats hands out a copy, so
 * viewRuns can join it with the record's snapshots without a lock, and runsJson turns the rows
 * into text. viewRuns subtracts times from one another, so they must come from the same steady
 * clock.
 */
#include "serve/live_runs.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

namespace dozovu::serve {
namespace {

using nlohmann::json;

constexpr std::string_view kPauses[] = {"pause-key", "hidden", "too-small", "suspend", "stopped"};

bool isRunId(std::string_view id) {
  if (id.empty() || id.size() > kMaxRunIdBytes) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A whole number within [low, high], or null.
bool wholeOrNull(const json& value, int low, int high, std::optional<int>& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  if (!value.is_number()) return false;
  double n = value.get<double>();
  // The range is tested on the double before the cast, so a number too big for an int, such as
  // 1e300, is turned away unconverted.
  if (!(n >= low && n <= high)) return false;
  out = static_cast<int>(n);
  return true;
}

template <class T>
json orNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json textOrNull(const std::string& text) {
  return text.empty() ? json(nullptr) : json(text);
}

}  // namespace

std::int64_t steadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string parseBeat(std::string_view text, BeatBody& body) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "telo neni objekt JSON";
  body = BeatBody{};
  // Keys not named here are passed over, and a null counts as a key left out. A refusal midway
  // leaves body partly filled.
  for (const auto& [key, value] : doc.items()) {
    if (key == "run") {
      if (value.is_null()) continue;
      if (!value.is_string() || !isRunId(value.get<std::string>())) return "run neni ID behu";
      body.run = value.get<std::string>();
    } else if (key == "item") {
      if (!wholeOrNull(value, 1, 80, body.beat.item)) return "item neni cislo ulohy";
    } else if (key == "secondsLeft") {
      if (!wholeOrNull(value, 0, 10000, body.beat.secondsLeft)) return "secondsLeft neni cislo";
    } else if (key == "pause") {
      if (value.is_null()) continue;
      if (!value.is_string()) return "pause neni text";
      std::string cause = value.get<std::string>();
      if (std::find(std::begin(kPauses), std::end(kPauses), cause) == std::end(kPauses))
        return "neznama pricina prestavky";
      body.beat.pause = cause;
    }
  }
  return "";
}

LiveRuns::Heard LiveRuns::heard(const std::string& run, Beat beat) {
  std::lock_guard lock(mutex_);
  auto known = beats_.find(run);
  // A beat in the table ties its run to a candidate; two beats without a candidate match as well.
  if (known != beats_.end() && known->second.candidate != beat.candidate) return Heard::kNotYours;
  // Only a run not yet in the table can meet the limit; a known one replaces its own beat and adds
  // nothing.
  if (beats_.size() >= kMaxBeats && known == beats_.end()) {
    // Pages gone long ago make room.
    for (auto it = beats_.begin(); it != beats_.end();) {
      it = beat.atMs - it->second.atMs > 3600'000 ? beats_.erase(it) : std::next(it);
    }
    if (beats_.size() >= kMaxBeats) return Heard::kFull;
  }
  beats_[run] = std::move(beat);
  return Heard::kKept;
}

std::unordered_map<std::string, Beat> LiveRuns::beats() const {
  std::lock_guard lock(mutex_);
  return beats_;
}

std::vector<RunView> viewRuns(const std::vector<RunSnapshot>& record,
                              const std::unordered_map<std::string, Beat>& beats,
                              std::int64_t nowMs) {
  std::vector<RunView> out;
  out.reserve(record.size() + beats.size());
  auto fill = [&](RunView& v, const Beat* beat, std::int64_t newsAtMs, bool ended) {
    // The later of the last record line and the last beat counts. With nowMs 200000, news at
    // 100000 and a beat at 120000, the run was heard 80 seconds ago, within kGoneAfterMs, so it is
    // not gone.
    std::int64_t heardAt = newsAtMs;
    if (beat != nullptr) {
      heardAt = std::max(heardAt, beat->atMs);
      if (beat->item) v.item = beat->item;
      v.secondsLeft = beat->secondsLeft;
    }
    v.heardSecondsAgo = std::max<std::int64_t>(0, (nowMs - heardAt) / 1000);
    if (ended) {
      v.state = "ended";
    } else if (nowMs - heardAt > kGoneAfterMs) {
      v.state = "gone";
    } else if (beat != nullptr && !beat->pause.empty() && beat->atMs >= newsAtMs) {
      // A pause holds only while no record line is newer than the beat that told of it.
      v.state = "paused";
      v.pause = beat->pause;
    } else {
      v.state = "running";
    }
  };
  for (const RunSnapshot& r : record) {
    RunView v;
    v.run = r.run;
    v.candidate = r.state.candidate;
    v.started = r.state.started;
    v.item = r.state.lastItem;
    v.answered = r.state.answered;
    v.how = r.state.how;
    v.score = r.state.score;
    v.firstReceived = r.state.firstReceived;
    v.lastReceived = r.state.lastReceived;
    auto b = beats.find(r.run);
    fill(v, b == beats.end() ? nullptr : &b->second, r.state.newsAtMs, r.state.ended);
    // The last beat can outlast the end line, and fill has copied its time left.
    if (r.state.ended) v.secondsLeft.reset();
    out.push_back(std::move(v));
  }
  // Pages whose start line has not come yet.
  std::unordered_map<std::string, bool> inRecord;
  for (const RunSnapshot& r : record) inRecord[r.run] = true;
  for (const auto& [run, beat] : beats) {
    if (inRecord.count(run) != 0) continue;
    RunView v;
    v.run = run;
    v.candidate = beat.candidate;
    // With news at 0, the beat's own time decides the age and lets its pause count.
    fill(v, &beat, 0, false);
    out.push_back(std::move(v));
  }
  std::sort(out.begin(), out.end(), [](const RunView& a, const RunView& b) {
    // Start times compare as text, so an empty one sorts last; the run id settles ties, which the
    // maps' order would otherwise decide.
    return a.started != b.started ? a.started > b.started : a.run < b.run;
  });
  return out;
}

std::string runsJson(const std::vector<RunView>& runs) {
  json list = json::array();
  for (const RunView& v : runs) {
    list.push_back(json{
        {"run", v.run},
        {"candidate", orNull(v.candidate)},
        {"started", textOrNull(v.started)},
        {"item", orNull(v.item)},
        {"answered", v.answered},
        {"state", v.state},
        {"pause", textOrNull(v.pause)},
        {"secondsLeft", orNull(v.secondsLeft)},
        {"how", textOrNull(v.how)},
        {"score", orNull(v.score)},
        {"firstReceived", textOrNull(v.firstReceived)},
        {"lastReceived", textOrNull(v.lastReceived)},
        {"heardSecondsAgo", orNull(v.heardSecondsAgo)},
    });
  }
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
  return json{{"runs", list}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace dozovu::serve
