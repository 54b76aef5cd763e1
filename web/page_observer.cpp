/*
 * Turns each callback about the run, the widgets and the input into JSON text, whose "type" says
 * what happened, and passes it to the sink at once. Screen texts go through shownText first, so
 * the page gets trimmed UTF-8. The test's start and end are worked out from several calls: the
 * instructions screen raises running_, ratingShown sets rated_, and the next presented() with both
 * set reports the end.
 */
#include "page_observer.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "console/text_functions.h"
#include "items/rating.h"
#include "record/record_lines.h"
#include "record/record_text.h"

// clang-format off
EM_JS(void, dozovu_js_observe, (const char* text), {
  if (dozovuPage.observe) dozovuPage.observe(UTF8ToString(text));
});
// clang-format on

namespace dozovu {
namespace {

using json = nlohmann::ordered_json;  // NOLINT(readability-identifier-naming): the library's name

void toPage(const std::string& text) {
  // The pointer is only borrowed for the call: UTF8ToString copies the text into a JavaScript
  // string, so a temporary from dump() is enough.
  dozovu_js_observe(text.c_str());
}

// A screen text as the page shows it: UTF-8, without the blanks that only
// place or erase it.
std::string shownText(std::string_view cp437) {
  return record::utf8OfScreenText(trimmed(cp437));
}

json linesOf(const std::vector<ScreenText>& texts) {
  json lines = json::array();
  for (const ScreenText& t : texts) {
    std::string s = shownText(t.text);
    // A text of blanks alone, which only erases, is empty once trimmed and gives no line.
    if (!s.empty()) lines.push_back(s);
  }
  return lines;
}

const char* nameOf(Shown screen) {
  switch (screen) {
    case Shown::kTitle:
      return "title";
    case Shown::kMenu:
      return "menu";
    case Shown::kInstructions:
      return "instructions";
    case Shown::kIntro:
      return "intro";
    case Shown::kTimeOut:
      return "time-out";
    case Shown::kRating:
      return "rating";
    case Shown::kFarewell:
      return "farewell";
    case Shown::kGoodbye:
      return "goodbye";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new one lacks its case.
  return "title";
}

}  // namespace

PageObserver::PageObserver(Sink sink) : sink_(sink != nullptr ? sink : toPage) {}

void PageObserver::screenShown(Shown screen, const ItemGroup* group) {
  // The rating screen is told with its score, once drawn whole.
  if (screen == Shown::kRating) return;
  json e = {{"type", "screen"}, {"name", nameOf(screen)}};
  // Without a group the intro goes out with its name alone.
  if (screen == Shown::kIntro && group != nullptr) {
    e["group"] = group->number;
    json lines = linesOf(group->introLines);
    for (const Item& item : group->items) {
      if (item.stimulusOnIntro) {
        for (const auto& line : linesOf(item.stimulus)) lines.push_back(line);
      }
    }
    // The prompt comes last, after the intro lines and the stimuli of items marked for the intro.
    lines.push_back(shownText(group->prompt));
    e["lines"] = lines;
  }
  sink_(e.dump());
  // The screen event goes first; showing the instructions again during a run does not announce a
  // second start.
  if (screen == Shown::kInstructions && !running_) {
    running_ = true;
    sink_(json{{"type", "test"}, {"running", true}}.dump());
  }
}

void PageObserver::itemShown(const Item& item) {
  json e = {{"type", "screen"}, {"name", "item"}, {"item", item.number}, {"group", item.group}};
  e["question"] = linesOf(item.stimulus);
  sink_(e.dump());
}

void PageObserver::countdownShown(int minutes, int seconds) {
  sink_(json{{"type", "clock"}, {"minutes", minutes}, {"seconds", seconds}}.dump());
}

void PageObserver::ratingShown(int score) {
  json lines = json::array();
  for (std::string_view line : bandFor(score).lines) lines.push_back(shownText(line));
  sink_(json{{"type", "screen"},
             {"name", "rating"},
             {"score", score},
             {"percentage", percentage(score)},
             {"lines", lines}}
            .dump());
  // Only noted here: the end of the test waits for presented().
  rated_ = true;
}

void PageObserver::listOpened(int left, int top, int width, const std::vector<std::string>& entries,
                              int selected) {
  json texts = json::array();
  // Blank entries stay, unlike in linesOf, so that the positions still match `selected`.
  for (const std::string& entry : entries) texts.push_back(shownText(entry));
  // Where it stands, for the page to turn a tap on an entry into its keys.
  sink_(json{{"type", "list"},
             {"left", left},
             {"top", top},
             {"width", width},
             {"entries", texts},
             {"selected", selected}}
            .dump());
}

void PageObserver::selectionMoved(int selected) {
  sink_(json{{"type", "select"}, {"selected", selected}}.dump());
}

void PageObserver::fieldOpened() {
  sink_(json{{"type", "field"}, {"text", ""}}.dump());
}

void PageObserver::fieldChanged(const std::string& text) {
  // Not trimmed: blanks the candidate typed are part of the answer.
  sink_(json{{"type", "typed"}, {"text", record::utf8OfScreenText(text)}}.dump());
}

void PageObserver::widgetClosed() {
  sink_(json{{"type", "closed"}}.dump());
}

void PageObserver::heldBy(std::optional<PauseCause> cause) {
  // No cause is sent as an empty string, not as null.
  sink_(json{{"type", "held"}, {"cause", cause ? record::causeName(*cause) : std::string_view()}}
            .dump());
}

void PageObserver::presented() {
  // The rating screen is out: the test is over, as the record has it.
  if (rated_ && running_) {
    // Lowered so that later presentations do not report the end again.
    running_ = false;
    sink_(json{{"type", "test"}, {"running", false}}.dump());
  }
}

}  // namespace dozovu
