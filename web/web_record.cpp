/*
 * Connects the run's record and the visit's ids to the page's JavaScript. PageSink forwards record
 * lines and remembers the first one the page could not keep. PageVisit settles the ids once,
 * either by polling in look() or by suspending in await(); both lead to check(), which returns
 * with good ids or throws ProgramEnd. Ids are fetched in two calls, size and then copy, so that
 * the C++ side owns the buffer.
 */
#include "web_record.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "console/program_end.h"
#include "record/candidate.h"
#include "record/run_info.h"

// The page's side lives in record.js as the global `dozovuRecord`.
// clang-format off
EM_JS(int, dozovu_js_record_append, (const char* line), {
  return dozovuRecord.append(UTF8ToString(line)) ? 1 : 0;
});
EM_JS(void, dozovu_js_record_prepare, (const char* line), {
  dozovuRecord.prepareLast(UTF8ToString(line));
});
EM_JS(void, dozovu_js_record_clear, (), { dozovuRecord.clearLast(); });
EM_JS(void, dozovu_js_record_begin, (const char* run, const char* candidate, const char* started), {
  dozovuRecord.begin(UTF8ToString(run), candidate ? UTF8ToString(candidate) : null,
                     UTF8ToString(started));
});
EM_JS(int, dozovu_js_viewport_width, (), { return dozovuRecord.viewport()[0]; });
EM_JS(int, dozovu_js_viewport_height, (), { return dozovuRecord.viewport()[1]; });
// The size counts the terminating zero: "abc" gives 4 and an empty id gives 1, so -1 is free to
// mean that there is none.
EM_JS(int, dozovu_js_candidate_size, (), {
  const id = dozovuRecord.candidate();
  return id === null ? -1 : lengthBytesUTF8(id) + 1;
});
EM_JS(void, dozovu_js_candidate_copy, (char* out, int size), {
  stringToUTF8(dozovuRecord.candidate(), out, size);
});
EM_JS(int, dozovu_js_station_size, (), {
  const name = dozovuRecord.station();
  return name === null ? -1 : lengthBytesUTF8(name) + 1;
});
EM_JS(void, dozovu_js_station_copy, (char* out, int size), {
  stringToUTF8(dozovuRecord.station(), out, size);
});
EM_ASYNC_JS(void, dozovu_js_wired, (), { await dozovuPage.wired(); });
// Three answers in one int: -1 while the page is undecided, 0 for a refusal, 1 to go ahead.
EM_JS(int, dozovu_js_settled, (), {
  const verdict = dozovuPage.settled();
  return verdict === null ? -1 : verdict ? 1 : 0;
});
EM_ASYNC_JS(int, dozovu_js_ready, (), { return (await dozovuPage.ready()) ? 1 : 0; });
EM_JS(void, dozovu_js_refuse, (const char* text), { dozovuRecord.refuse(UTF8ToString(text)); });
// clang-format on

namespace dozovu {

void PageSink::begins(const record::RunInfo& info) {
  // A missing candidate crosses as a null pointer and becomes JavaScript null, which keeps it
  // distinct from an empty id.
  dozovu_js_record_begin(info.runId.c_str(), info.candidate ? info.candidate->c_str() : nullptr,
                         info.startedUtc.c_str());
}

bool PageSink::append(std::string_view line) {
  // Once a line has failed, later ones are turned away without asking the page, so the kept record
  // ends there instead of going on with a gap.
  if (!fault_.empty()) return false;
  // A string_view need not end in a zero, but UTF8ToString reads up to one, hence the copy.
  std::string text(line);
  if (dozovu_js_record_append(text.c_str()) != 0) return true;
  fault_ = "the page could not keep the record";
  return false;
}

void PageSink::prepareLast(std::string_view line) {
  if (!fault_.empty()) return;
  std::string text(line);
  dozovu_js_record_prepare(text.c_str());
}

void PageSink::clearLast() {
  dozovu_js_record_clear();
}

record::RunInfo pageRunInfo(std::string version, std::optional<std::string> candidate,
                            std::optional<std::string> station) {
  record::RunInfo info = record::newRunInfo(std::move(version), std::move(candidate));
  info.columns = 80;
  info.rows = 25;
  info.viewport = record::Viewport{dozovu_js_viewport_width(), dozovu_js_viewport_height()};
  info.station = std::move(station);
  return info;
}

namespace {

std::optional<std::string> candidateOfPage() {
  int size = dozovu_js_candidate_size();
  if (size < 0) return std::nullopt;
  // For "abc" the buffer is 4 bytes: stringToUTF8 fills in three letters and the zero, and the
  // resize then drops the zero from the string.
  std::string out(static_cast<std::size_t>(size), '\0');
  dozovu_js_candidate_copy(out.data(), size);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

std::optional<std::string> stationOfPage() {
  int size = dozovu_js_station_size();
  if (size < 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  dozovu_js_station_copy(out.data(), size);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

}  // namespace

bool PageVisit::look() {
  if (!checked_) {
    int verdict = dozovu_js_settled();
    if (verdict < 0) return false;
    check(verdict != 0);
  }
  return true;
}

void PageVisit::await() {
  // Suspends only if look() has not settled the matter already; otherwise the instructions appear
  // without a wait.
  if (!checked_) check(dozovu_js_ready() != 0);
}

void PageVisit::screenShown(Shown screen, const ItemGroup*) {
  if (screen == Shown::kInstructions) await();
}

void PageVisit::check(bool go) {
  // Set before anything below can throw, so a later look() or await() neither repeats the checks
  // nor shows the refusal twice.
  checked_ = true;
  std::string message;
  if (go) {
    candidate_ = candidateOfPage();
    station_ = stationOfPage();
    if (candidate_) {
      // The same rules as --candidate; the page says what is wrong.
      std::string problem = record::candidateProblem(*candidate_);
      if (!problem.empty()) message = problem + ". Test se nespusti.";
    }
    // The station is examined only when the candidate id passed, so at most one message is built.
    if (message.empty() && station_) {
      std::string problem = record::candidateProblem(*station_);
      if (!problem.empty()) {
        message = "Nazev stanice neni platny (plati pro nej pravidla ID uchazece: " + problem +
                  "). Test se nespusti.";
      }
    }
    // Good ids leave here. When `go` is false this block is skipped and no text is sent, since the
    // page shows its own refusal.
    if (message.empty()) return;
    dozovu_js_refuse(message.c_str());
  }
  refused_ = true;
  throw ProgramEnd{kExitUsage};
}

void pageWired() {
  dozovu_js_wired();
}

}  // namespace dozovu
