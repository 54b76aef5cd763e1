#include "record/run_info.h"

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
  return localTimeText(timeNow());
}

std::string localTimeText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // ISO 8601 writes an offset in hours and minutes below a day: a zone
  // whose offset has seconds, or is a day or more, is written as UTC, so
  // that the time and its offset always agree.
  constexpr long kDay = 24L * 3600;
  long offset = tm.tm_gmtoff;
  if (offset % 60 != 0 || offset <= -kDay || offset >= kDay) {
    gmtime_r(&t, &tm);
    offset = 0;
  }
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return std::string(text) + zone;
}

}  // namespace dozovu::record
