/*
 * Connects the program's input, clock and screen to the page through small inline JavaScript
 * functions. The constructor hands over the glyph table and asks once about monochrome. After that
 * takeEvents drains the page's queue, awaitEvents puts one suspending wait between two drains, and
 * present sends the attached screen. Times are nanoseconds here and milliseconds on the page,
 * hence the factor 1e6.
 */
#include "web_platform.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "console/glyphs.h"
#include "page_events.h"

// The page's side lives in page.js as the global `dozovuPage`.
// clang-format off
EM_JS(double, dozovu_js_now, (), { return performance.now(); });
EM_JS(int, dozovu_js_next_event, (), { return dozovuPage.nextEvent(); });
EM_JS(int, dozovu_js_has_events, (), {
  return dozovuPage.hasEvents && dozovuPage.hasEvents() ? 1 : 0;
});
EM_ASYNC_JS(void, dozovu_js_wait, (double deadline), { await dozovuPage.waitEvent(deadline); });
// The page gets a view of 25 * 80 * 2 = 4000 bytes of program memory, not a copy.
EM_JS(void, dozovu_js_present, (const void* cells, int width, int row, int column, int cursor), {
  dozovuPage.present(HEAPU8.subarray(cells, cells + 25 * 80 * 2), width, row, column, cursor !== 0);
});
EM_JS(void, dozovu_js_bell, (), { dozovuPage.bell(); });
EM_JS(int, dozovu_js_mono, (), { return dozovuPage.monochrome() ? 1 : 0; });
// HEAPU32 is indexed in 4-byte words, so byte address 4096 becomes index 1024.
EM_JS(void, dozovu_js_glyphs, (const void* table), {
  dozovuPage.setGlyphs(HEAPU32.subarray(table >> 2, (table >> 2) + 256));
});
EM_JS(void, dozovu_js_finish, (int status), { dozovuPage.finish(status); });
// clang-format on

namespace dozovu {
namespace {

constexpr int kNone = -1;  // the page's queue is empty

}  // namespace

WebPlatform::WebPlatform() {
  // Static, so the view handed to the page still points at valid memory after the constructor
  // returns.
  static std::uint32_t table[256];
  for (int b = 0; b < 256; ++b) table[b] = glyphOf(static_cast<std::uint8_t>(b));
  dozovu_js_glyphs(table);
  monochrome_ = dozovu_js_mono() != 0;
}

Nanos WebPlatform::now() {
  return static_cast<Nanos>(std::llround(dozovu_js_now() * 1e6));
}

bool WebPlatform::eventsKnownWaiting() {
  return dozovu_js_has_events() != 0;
}

void WebPlatform::takeEvents(std::vector<InputEvent>& out) {
  // Runs before the queue is read, so if look_ throws, the events stay with the page.
  if (look_ && look_()) look_ = nullptr;
  for (int n = dozovu_js_next_event(); n != kNone; n = dozovu_js_next_event()) {
    if (auto e = page::eventOf(n)) out.push_back(*e);
  }
}

void WebPlatform::awaitEvents(std::optional<Nanos> deadline, std::vector<InputEvent>& out) {
  // The caller's vector may already hold events; only growth counts as new input.
  std::size_t before = out.size();
  takeEvents(out);
  if (out.size() > before) return;
  if (deadline && now() >= *deadline) return;
  // The deadline is an absolute time: 2,500,000 ns is passed as 2.5, and -1 stands for no
  // deadline.
  dozovu_js_wait(deadline ? static_cast<double>(*deadline) / 1e6 : -1.0);
  takeEvents(out);
}

void WebPlatform::bell() {
  dozovu_js_bell();
}

void WebPlatform::finish(int status) {
  present();
  dozovu_js_finish(status);
}

void WebPlatform::present() {
  if (screen_ == nullptr) return;
  dozovu_js_present(&screen_->cells[0][0], screen_->width, screen_->row, screen_->column,
                    screen_->cursorVisible ? 1 : 0);
}

}  // namespace dozovu
