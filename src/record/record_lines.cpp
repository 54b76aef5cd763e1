/*
 * Turns plain values into the record's JSON text, one object per call. Each line builder starts
 * from head(), adds its own fields in the order they are to appear, and serialises through
 * dumped(). Nothing is kept between calls, so the caller supplies the run id and the sequence
 * number. The text comes back without a newline; RecordFile::append() adds it.
 */
#include "record/record_lines.h"

#include <nlohmann/json.hpp>

#include "console/text_functions.h"
#include "items/rating.h"
#include "record/record_text.h"

namespace dozovu::record {
namespace {

using json = nlohmann::ordered_json;  // NOLINT(readability-identifier-naming): the library's name

json head(std::string_view kind, const std::string& run, int seq) {
  // The ordered JSON type keeps insertion order, so these three keys stay in front of whatever a
  // builder adds later.
  return json{{field::kRecord, kind}, {field::kRun, run}, {field::kSeq, seq}};
}

// Texts come from the program or were checked as UTF-8; a stray byte is
// replaced rather than ending the record.
std::string dumped(const json& line) {
  // Indent -1 keeps the object on one line, and line breaks inside strings are escaped, so a text
  // cannot split a record line. The false leaves non-ASCII characters as UTF-8.
  return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An absent value keeps its key and is written as null, unlike the viewport and the verdict, whose
// keys are left out.
template <typename T>
json orNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

std::string bandText(int score) {
  std::string text;
  for (std::string_view line : bandFor(score).lines) {
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

}  // namespace

std::string_view causeName(PauseCause cause) {
  switch (cause) {
    case PauseCause::kPauseKey:
      return nameOf(Cause::kPauseKey);
    case PauseCause::kSuspend:
      return nameOf(Cause::kSuspend);
    case PauseCause::kTooSmall:
      return nameOf(Cause::kTooSmall);
    case PauseCause::kHidden:
      return nameOf(Cause::kHidden);
    case PauseCause::kStopped:
      return nameOf(Cause::kStopped);
  }
  // Reached only by a value outside the enumerators.
  return nameOf(Cause::kPauseKey);
}

std::string startLine(int seq, const RunInfo& info) {
  json line = head(kind::kStart, info.runId, seq);
  line[field::kFormat] = kFormatVersion;
  line[field::kVersion] = info.version;
  line[field::kCandidate] = orNull(info.candidate);
  line[field::kStarted] = info.startedUtc;
  line[field::kLocal] = info.startedLocal;
  line[field::kHost] = orNull(info.host);
  line[field::kStation] = orNull(info.station);
  line[field::kRehearsal] = info.rehearsal;
  line[field::kColumns] = info.columns;
  line[field::kRows] = info.rows;
  line[field::kTerm] = orNull(info.term);
  if (info.viewport) {
    line[field::kViewport] = {{field::kWidth, info.viewport->width},
                              {field::kHeight, info.viewport->height}};
  }
  return dumped(line);
}

std::string countdownLine(const std::string& run, int seq, double at) {
  json line = head(kind::kCountdown, run, seq);
  line[field::kAt] = at;
  return dumped(line);
}

std::string itemLine(const std::string& run, int seq, const Item& item, const Answer& answer,
                     std::optional<bool> correct, double seconds, double at) {
  json line = head(kind::kItem, run, seq);
  line[field::kItem] = item.number;
  line[field::kGroup] = item.group;
  if (!item.isChoice()) {
    line[field::kTyped] = utf8OfScreenText(answer.typed);
    line[field::kKeyed] = answer.keyed;
  } else {
    const std::vector<std::string>& entries = groupOf(item).entriesOf(item);
    // Starting as an array makes an answer without picks come out as [] and not null.
    json given = json::array();
    for (int pick : answer.picks) {
      // Picks count from 1: with 5 entries, pick 5 reads index 4, while 0 or 6 keeps its number
      // and gets an empty text.
      bool listed = pick >= 1 && pick <= static_cast<int>(entries.size());
      given.push_back({{field::kEntry, pick},
                       {field::kText, listed ? utf8OfScreenText(trimmed(
                                                   entries[static_cast<std::size_t>(pick - 1)]))
                                             : std::string()}});
    }
    line[field::kPicks] = given;
  }
  // Tests whether a verdict was given, not what it is: a wrong answer is still written as false.
  if (correct) line[field::kCorrect] = *correct;
  line[field::kSeconds] = seconds;
  line[field::kAt] = at;
  return dumped(line);
}

std::string pauseLine(const std::string& run, int seq, PauseCause cause, double at,
                      double seconds) {
  json line = head(kind::kPause, run, seq);
  line[field::kCause] = causeName(cause);
  line[field::kAt] = at;
  line[field::kSeconds] = seconds;
  return dumped(line);
}

std::string endLine(const std::string& run, int seq, const EndFacts& end) {
  json line = head(kind::kEnd, run, seq);
  line[field::kHow] = nameOf(end.how);
  line[field::kScore] = orNull(end.score);
  // A score of 70 gives 87.5, and a score of 0 gives 0, not null. Unlike the band, this does not
  // depend on how the run ended.
  line[field::kPercentage] = end.score ? json(percentage(*end.score)) : json(nullptr);
  // Only a test that ended as a test is rated.
  bool rated = end.score && isRated(end.how);
  // The score is dereferenced only when rated holds, which implies that there is one.
  line[field::kBand] = rated ? json(bandFor(*end.score).number) : json(nullptr);
  line[field::kRating] = rated ? json(bandText(*end.score)) : json(nullptr);
  line[field::kAnswered] = end.answered;
  line[field::kPauses] = end.pauses;
  line[field::kPausedSeconds] = end.pausedSeconds;
  line[field::kTestSeconds] = end.testSeconds;
  line[field::kEnded] = end.endedUtc;
  return dumped(line);
}

}  // namespace dozovu::record
