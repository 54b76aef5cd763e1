#include "record/run_info.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

namespace dozovu::record {

std::string randomRunId() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    int d = digit(source);
    if (i == 12) d = 4;            // a random UUID, version 4
    if (i == 16) d = 8 | (d & 3);  // of the usual variant
    id += kHex[d];
  }
  return id;
}

namespace {

std::time_t timeNow() {
  return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

}  // namespace

RunInfo newRunInfo(std::string version, std::optional<std::string> candidate) {
  RunInfo info;
  info.version = std::move(version);
  info.runId = randomRunId();
  info.candidate = std::move(candidate);
  info.startedUtc = utcNow();
  info.startedLocal = localNow();
  return info;
}

std::string utcNow() {
  std::time_t now = timeNow();
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string localNow() {
  std::time_t now = timeNow();
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  // Minutes east of UTC; real offsets lie within a day.
  int offset = static_cast<int>(std::clamp<long>(tm.tm_gmtoff / 60, -1439, 1439));
  int magnitude = offset < 0 ? -offset : offset;
  char zone[16];  // room for any int, though offsets are within a day
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return std::string(text) + zone;
}

}  // namespace dozovu::record
