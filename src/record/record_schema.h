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
#include <cstdint>
#include <optional>
#include <string_view>

namespace dozovu::record {

// The format the writer produces; the report reads 1 to 3.
inline constexpr int kFormatVersion = 3;
inline constexpr int kOldestFormat = 1;
// The newest format the report reads (3: keyed, correct left out of the
// page's lines, the pause cause stopped, rehearsal, station, received).
inline constexpr int kNewestReadFormat = 3;

namespace kind {
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kCountdown = "countdown";  // format 2
inline constexpr std::string_view kItem = "item";
inline constexpr std::string_view kPause = "pause";
inline constexpr std::string_view kEnd = "end";
// format 3: written by the report's --merge after the lines of a run that
// lost a damaged line (torn, say) and is not whole by its numbering, so
// that the merged record still holds it incomplete: `record` and `run`
// only, no `seq` (it is no line of the run's own)
inline constexpr std::string_view kLost = "lost";
}  // namespace kind

// Every field of every kind, one table for the writer and the report: the
// names below and the report's list of what it reads come from it.
enum class Field : std::uint8_t {
  // Every line, first and in this order (the report reads a line's run from
  // its front): record, run, seq.
  kRecord,
  kRun,
  kSeq,  // format 2
  // start
  kFormat,
  kVersion,
  kCandidate,  // string or null
  kStarted,    // UTC, ISO 8601, "...Z"
  kLocal,      // format 2: local time with its UTC offset
  kHost,       // format 2: string or null
  kStation,    // format 3: a browser's station, or null
  kRehearsal,  // format 3: true for --rehearsal
  kColumns,
  kRows,
  kTerm,      // string or null (null in a browser)
  kViewport,  // browser: {"width": px, "height": px}
  // countdown, item, pause: seconds since the start line
  kAt,
  // item
  kItem,     // 1..80
  kGroup,    // 1..8
  kTyped,    // a typed item: the text the field showed
  kKeyed,    // format 3, a typed item: what was keyed, marks included
  kPicks,    // a choice item: [{entry, text}], 1 or 2
  kCorrect,  // format 3: absent on the page's lines
  kSeconds,  // item: pauses not counted; pause: its length
  // pause
  kCause,
  // end
  kHow,
  kScore,          // null when the test never began
  kPercentage,     // null with the score
  kBand,           // 1..8, only finished or time-out
  kRating,         // the band's text, likewise
  kAnswered,       // format 2: items judged
  kPauses,         // format 2: how many
  kPausedSeconds,  // format 2: their total
  kTestSeconds,    // countdown to end, no pauses
  kEnded,          // format 2: UTC, ISO 8601, "...Z"
  // format 3, any line a class server stored (the only change it makes to
  // a line): its receipt time, UTC, ISO 8601, "...Z"
  kReceived,
  kTopLevel,  // the fields above are a line's own
  // Inside the viewport and the picks.
  kWidth = kTopLevel,
  kHeight,
  kEntry,
  kText,
  kCount,
};
inline constexpr std::size_t kTopLevelFields = static_cast<std::size_t>(Field::kTopLevel);
inline constexpr std::array<std::string_view, static_cast<std::size_t>(Field::kCount)> kFieldNames =
    {"record",   "run",      "seq",     "format",        "version",     "candidate",  "started",
     "local",    "host",     "station", "rehearsal",     "columns",     "rows",       "term",
     "viewport", "at",       "item",    "group",         "typed",       "keyed",      "picks",
     "correct",  "seconds",  "cause",   "how",           "score",       "percentage", "band",
     "rating",   "answered", "pauses",  "pausedSeconds", "testSeconds", "ended",      "received",
     "width",    "height",   "entry",   "text"};
constexpr std::string_view nameOf(Field f) {
  return kFieldNames[static_cast<std::size_t>(f)];
}
// The names stand where their fields do.
static_assert(nameOf(Field::kStation) == "station" && nameOf(Field::kRehearsal) == "rehearsal" &&
              nameOf(Field::kAt) == "at" && nameOf(Field::kKeyed) == "keyed" &&
              nameOf(Field::kEnded) == "ended" && nameOf(Field::kReceived) == "received" &&
              nameOf(Field::kWidth) == "width" && nameOf(Field::kText) == "text");

namespace field {
// The names as the JSON library takes them (the table's literals end in NUL).
inline constexpr const char* kRecord = nameOf(Field::kRecord).data();
inline constexpr const char* kRun = nameOf(Field::kRun).data();
inline constexpr const char* kSeq = nameOf(Field::kSeq).data();
inline constexpr const char* kFormat = nameOf(Field::kFormat).data();
inline constexpr const char* kVersion = nameOf(Field::kVersion).data();
inline constexpr const char* kCandidate = nameOf(Field::kCandidate).data();
inline constexpr const char* kStarted = nameOf(Field::kStarted).data();
inline constexpr const char* kLocal = nameOf(Field::kLocal).data();
inline constexpr const char* kHost = nameOf(Field::kHost).data();
inline constexpr const char* kStation = nameOf(Field::kStation).data();
inline constexpr const char* kRehearsal = nameOf(Field::kRehearsal).data();
inline constexpr const char* kColumns = nameOf(Field::kColumns).data();
inline constexpr const char* kRows = nameOf(Field::kRows).data();
inline constexpr const char* kTerm = nameOf(Field::kTerm).data();
inline constexpr const char* kViewport = nameOf(Field::kViewport).data();
inline constexpr const char* kWidth = nameOf(Field::kWidth).data();
inline constexpr const char* kHeight = nameOf(Field::kHeight).data();
inline constexpr const char* kAt = nameOf(Field::kAt).data();
inline constexpr const char* kItem = nameOf(Field::kItem).data();
inline constexpr const char* kGroup = nameOf(Field::kGroup).data();
inline constexpr const char* kTyped = nameOf(Field::kTyped).data();
inline constexpr const char* kKeyed = nameOf(Field::kKeyed).data();
inline constexpr const char* kPicks = nameOf(Field::kPicks).data();
inline constexpr const char* kEntry = nameOf(Field::kEntry).data();
inline constexpr const char* kText = nameOf(Field::kText).data();
inline constexpr const char* kCorrect = nameOf(Field::kCorrect).data();
inline constexpr const char* kSeconds = nameOf(Field::kSeconds).data();
inline constexpr const char* kCause = nameOf(Field::kCause).data();
inline constexpr const char* kHow = nameOf(Field::kHow).data();
inline constexpr const char* kScore = nameOf(Field::kScore).data();
inline constexpr const char* kPercentage = nameOf(Field::kPercentage).data();
inline constexpr const char* kBand = nameOf(Field::kBand).data();
inline constexpr const char* kRating = nameOf(Field::kRating).data();
inline constexpr const char* kAnswered = nameOf(Field::kAnswered).data();
inline constexpr const char* kPauses = nameOf(Field::kPauses).data();
inline constexpr const char* kPausedSeconds = nameOf(Field::kPausedSeconds).data();
inline constexpr const char* kTestSeconds = nameOf(Field::kTestSeconds).data();
inline constexpr const char* kEnded = nameOf(Field::kEnded).data();
inline constexpr const char* kReceived = nameOf(Field::kReceived).data();
}  // namespace field

// What held the run still. `stopped` (format 3): the process was not
// running (SIGSTOP, say) and the countdown did not count that time.
enum class Cause { kPauseKey, kSuspend, kTooSmall, kHidden, kStopped };
inline constexpr std::array<std::string_view, 5> kCauseNames = {"pause-key", "suspend", "too-small",
                                                                "hidden", "stopped"};

// How a run ended.
enum class Ending {
  kFinished,      // the score was shown after the last item
  kTimeOut,       // the time-out notice was shown after the countdown ran out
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
