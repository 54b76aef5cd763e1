#pragma once
// The run record's schema, the one place for it: the kinds of line, their
// fields, the pause causes and the endings. The writer (terminal and browser
// alike) and the report both name everything through this header; the
// manual pages describe the same schema for people.
//
// A record is JSON Lines: one object per line. Every line has `record` (its
// kind), `run` (the run's random id) and, from format 2 on, `seq` (the
// line's number within its run, from 1), so that a line seen twice is known
// by (run, seq). Format 1 lines have no `seq` and repeat only when equal.
//
// Format 3 adds `keyed` on typed items' lines, leaves `correct` out of the
// lines the page writes (the report judges every answer from the item
// tables), the pause cause `stopped`, `rehearsal` and `station` on every
// start line, and `received` on lines a class server stored.
#include <array>
#include <optional>
#include <string_view>

namespace dozovu::record {

// The format the writer produces; the report reads 1 to 3.
inline constexpr int kFormatVersion = 3;
inline constexpr int kOldestFormat = 1;

namespace kind {
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kCountdown = "countdown";  // format 2
inline constexpr std::string_view kItem = "item";
inline constexpr std::string_view kPause = "pause";
inline constexpr std::string_view kEnd = "end";
}  // namespace kind

namespace field {
// Every line.
inline constexpr const char* kRecord = "record";
inline constexpr const char* kRun = "run";
inline constexpr const char* kSeq = "seq";  // format 2
// format 3, added by a class server to each line it stores (and the only
// change it makes to a line): its receipt time, UTC, ISO 8601, "...Z"
inline constexpr const char* kReceived = "received";
// start
inline constexpr const char* kFormat = "format";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kCandidate = "candidate";  // string or null
inline constexpr const char* kStarted = "started";      // UTC, ISO 8601, "...Z"
inline constexpr const char* kLocal = "local";          // format 2: local time with its UTC offset
inline constexpr const char* kHost = "host";            // format 2: string or null
inline constexpr const char* kStation = "station";      // format 3: a browser's station, or null
inline constexpr const char* kRehearsal = "rehearsal";  // format 3: true for --rehearsal
inline constexpr const char* kColumns = "columns";
inline constexpr const char* kRows = "rows";
inline constexpr const char* kTerm = "term";          // string or null (null in a browser)
inline constexpr const char* kViewport = "viewport";  // browser: {"width": px, "height": px}
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
// countdown, item, pause: seconds since the start line
inline constexpr const char* kAt = "at";
// item
inline constexpr const char* kItem = "item";    // 1..80
inline constexpr const char* kGroup = "group";  // 1..8
inline constexpr const char* kTyped = "typed";  // a typed item: the text the field showed
inline constexpr const char* kKeyed = "keyed";  // format 3: what was keyed, marks included
inline constexpr const char* kPicks = "picks";  // a choice item: [{entry, text}], 1 or 2
inline constexpr const char* kEntry = "entry";
inline constexpr const char* kText = "text";
inline constexpr const char* kCorrect = "correct";  // format 3: absent on the page's lines
inline constexpr const char* kSeconds = "seconds";  // item: pauses not counted; pause: its length
// pause
inline constexpr const char* kCause = "cause";
// end
inline constexpr const char* kHow = "how";
inline constexpr const char* kScore = "score";                  // null when the test never began
inline constexpr const char* kPercentage = "percentage";        // null with the score
inline constexpr const char* kBand = "band";                    // 1..8, only finished or time-out
inline constexpr const char* kRating = "rating";                // the band's text, likewise
inline constexpr const char* kAnswered = "answered";            // format 2: items judged
inline constexpr const char* kPauses = "pauses";                // format 2: how many
inline constexpr const char* kPausedSeconds = "pausedSeconds";  // format 2: their total
inline constexpr const char* kTestSeconds = "testSeconds";      // countdown to end, no pauses
inline constexpr const char* kEnded = "ended";                  // format 2: UTC, ISO 8601, "...Z"
}  // namespace field

// What held the run still. `stopped` (format 3): the process was not
// running (SIGSTOP, say) and the countdown did not count that time.
enum class Cause { kPauseKey, kSuspend, kTooSmall, kHidden, kStopped };
inline constexpr std::array<std::string_view, 5> kCauseNames = {"pause-key", "suspend", "too-small",
                                                                "hidden", "stopped"};

// How a run ended.
enum class Ending {
  kFinished,      // the rating screen was shown after the last item
  kTimeOut,       // the rating screen was shown after the countdown ran out
  kQuit,          // the start menu's second entry
  kBreak,         // Ctrl+C or SIGINT
  kErrorStop,     // "Error 5 at pgm-ctr"
  kLostTerminal,  // end of input, or the terminal hung up
  kSignal,        // a fatal signal
  kLeft,          // format 2, browser: the page was left mid-test
};
inline constexpr std::array<std::string_view, 8> kEndingNames = {
    "finished", "time-out", "quit", "break", "error-stop", "lost-terminal", "signal", "left"};
// The endings' labels in the report's text table.
inline constexpr std::array<std::string_view, 8> kEndingLabels = {
    "dokoncen",       "vyprsel cas",       "konec v nabidce",  "preruseno (Ctrl+C)",
    "chyba programu", "ztraceny terminal", "ukoncen signalem", "stranka opustena"};

constexpr std::string_view nameOf(Cause c) {
  return kCauseNames[static_cast<std::size_t>(c)];
}
constexpr std::string_view nameOf(Ending e) {
  return kEndingNames[static_cast<std::size_t>(e)];
}
constexpr std::string_view labelOf(Ending e) {
  return kEndingLabels[static_cast<std::size_t>(e)];
}
constexpr std::optional<Cause> causeNamed(std::string_view name) {
  for (std::size_t i = 0; i < kCauseNames.size(); ++i) {
    if (kCauseNames[i] == name) return static_cast<Cause>(i);
  }
  return std::nullopt;
}
constexpr std::optional<Ending> endingNamed(std::string_view name) {
  for (std::size_t i = 0; i < kEndingNames.size(); ++i) {
    if (kEndingNames[i] == name) return static_cast<Ending>(i);
  }
  return std::nullopt;
}
// Only a test that ended as a test has a band and a rating.
constexpr bool isRated(Ending e) {
  return e == Ending::kFinished || e == Ending::kTimeOut;
}

}  // namespace dozovu::record
