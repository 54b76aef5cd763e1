#include "web_record.h"

#include <emscripten.h>

#include <cstdlib>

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
EM_JS(int, dozovu_js_candidate_size, (), {
  const id = dozovuRecord.candidate();
  return id === null ? -1 : lengthBytesUTF8(id) + 1;
});
EM_JS(void, dozovu_js_candidate_copy, (char* out, int size), {
  stringToUTF8(dozovuRecord.candidate(), out, size);
});
EM_ASYNC_JS(int, dozovu_js_ready, (), { return (await dozovuPage.ready()) ? 1 : 0; });
EM_JS(void, dozovu_js_refuse, (const char* text), { dozovuRecord.refuse(UTF8ToString(text)); });
// clang-format on

namespace dozovu {

bool PageSink::append(std::string_view line) {
  if (!fault_.empty()) return false;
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

PageRecording::PageRecording(std::string version, std::optional<std::string> candidate,
                             Platform& platform)
    : version_(std::move(version)), candidate_(std::move(candidate)), platform_(platform) {}

void PageRecording::screenShown(Shown screen, const ItemGroup* group) {
  // The start menu's first entry leads to the instructions: the record
  // begins with them.
  if (screen == Shown::kInstructions && !recorder_) {
    record::RunInfo info;
    info.version = version_;
    info.runId = record::randomRunId();
    info.candidate = candidate_;
    info.startedUtc = record::utcNow();
    info.startedLocal = record::localNow();
    info.columns = 80;
    info.rows = 25;
    info.viewport = record::Viewport{dozovu_js_viewport_width(), dozovu_js_viewport_height()};
    dozovu_js_record_begin(info.runId.c_str(), candidate_ ? candidate_->c_str() : nullptr,
                           info.startedUtc.c_str());
    recorder_ = std::make_unique<record::RunRecorder>(
        sink_, std::move(info), [this] { return platform_.now(); }, record::Ending::kLeft);
    recorder_->begin();
  }
  if (recorder_) recorder_->screenShown(screen, group);
}

void PageRecording::finish(int status, int score) {
  if (recorder_) recorder_->finish(status, score);
}

void PageRecording::testStarted() {
  if (recorder_) recorder_->testStarted();
}
void PageRecording::itemShown(const Item& item) {
  if (recorder_) recorder_->itemShown(item);
}
void PageRecording::itemJudged(const Item& item, const Answer& answer, bool right) {
  if (recorder_) recorder_->itemJudged(item, answer, right);
}
void PageRecording::testStopped(bool timedOut) {
  if (recorder_) recorder_->testStopped(timedOut);
}
void PageRecording::ratingShown(int score) {
  if (recorder_) recorder_->ratingShown(score);
}
void PageRecording::keyPolled(Nanos at) {
  if (recorder_) recorder_->keyPolled(at);
}
void PageRecording::keyTaken(Nanos at) {
  if (recorder_) recorder_->keyTaken(at);
}
void PageRecording::breakTaken() {
  if (recorder_) recorder_->breakTaken();
}
void PageRecording::pauseEnded(const PauseReport& pause) {
  if (recorder_) recorder_->pauseEnded(pause);
}
void PageRecording::presented() {
  if (recorder_) recorder_->presented();
}
std::optional<Nanos> PageRecording::idleFrom(Nanos now) {
  return recorder_ ? recorder_->idleFrom(now) : std::nullopt;
}
void PageRecording::idle() {
  if (recorder_) recorder_->idle();
}

std::optional<std::string> candidateOfAddress() {
  int size = dozovu_js_candidate_size();
  if (size < 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  dozovu_js_candidate_copy(out.data(), size);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

bool pageReady() {
  return dozovu_js_ready() != 0;
}

void refuseOnPage(const std::string& message) {
  dozovu_js_refuse(message.c_str());
}

}  // namespace dozovu
