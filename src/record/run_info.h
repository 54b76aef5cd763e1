#pragma once
// RunInfo: what a run's start line tells besides what the program does:
// who, when, where, on what; and the one builder of it.
#include <ctime>
#include <optional>
#include <string>

namespace dozovu::record {

struct Viewport {
  int width = 0;  // CSS pixels
  int height = 0;
};

struct RunInfo {
  std::string version;                   // the program's
  std::string runId;                     // random, unique per run
  std::optional<std::string> candidate;  // UTF-8, as given
  std::string startedUtc;                // ISO 8601, e.g. 2026-12-23T12:46:12Z
  std::string startedLocal;              // the same moment in local time, e.g. ...T13:46:12+01:00
  std::optional<std::string> host;       // the machine's name
  std::optional<std::string> station;    // a browser's named station (site.json), if any
  int columns = 0;                       // the terminal's (or the grid's) size at the start
  int rows = 0;
  std::optional<std::string> term;   // TERM, as set (none in a browser)
  std::optional<Viewport> viewport;  // the page's size (a browser only)
  bool rehearsal = false;            // the clock ran fast (--rehearsal): not a real test
};

// A new run's facts for every front end: `version`, a fresh random id,
// `candidate` and the time now (UTC and local). Where it runs (host, size,
// TERM or the page's viewport) the front end adds.
RunInfo newRunInfo(std::string version, std::optional<std::string> candidate);

// A random run id: 32 hexadecimal digits in the 8-4-4-4-12 form of a UUID.
std::string randomRunId();
// The current time as ISO 8601 UTC to the second.
std::string utcNow();
// The current time as ISO 8601 local time with its UTC offset (+01:00).
std::string localNow();
// `t` as ISO 8601 local time with its UTC offset; as UTC (+00:00) where the
// zone's offset cannot be written so (seconds in it, or a day or more).
std::string localTimeText(std::time_t t);

}  // namespace dozovu::record
