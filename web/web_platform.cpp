#include "web_platform.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "console/glyphs.h"

// The page's side lives in page.js as the global `dozovuPage`.
// clang-format off
EM_JS(double, dozovu_js_now, (), { return performance.now(); });
EM_JS(int, dozovu_js_next_event, (), { return dozovuPage.nextEvent(); });
EM_ASYNC_JS(void, dozovu_js_wait, (double deadline), { await dozovuPage.waitEvent(deadline); });
EM_JS(void, dozovu_js_present, (const void* cells, int width, int row, int column, int cursor), {
  dozovuPage.present(HEAPU8.subarray(cells, cells + 25 * 80 * 2), width, row, column, cursor !== 0);
});
EM_JS(void, dozovu_js_bell, (), { dozovuPage.bell(); });
EM_JS(int, dozovu_js_mono, (), { return dozovuPage.monochrome() ? 1 : 0; });
EM_JS(void, dozovu_js_glyphs, (const void* table), {
  dozovuPage.setGlyphs(HEAPU32.subarray(table >> 2, (table >> 2) + 256));
});
EM_JS(void, dozovu_js_finish, (int status), { dozovuPage.finish(status); });
// clang-format on

namespace dozovu {
namespace {

// Events the page queues, as page.js numbers them.
constexpr int kNone = -1;
constexpr int kExtended = 256;  // + the scan code
constexpr int kBreak = 1000;
constexpr int kPauseKey = 1001;
constexpr int kHidden = 1002;
constexpr int kVisible = 1003;
constexpr int kTooSmall = 1004;  // the grid cannot be shown legibly
constexpr int kFits = 1005;

}  // namespace

WebPlatform::WebPlatform() {
  static std::uint32_t table[256];
  for (int b = 0; b < 256; ++b) table[b] = glyphOf(static_cast<std::uint8_t>(b));
  dozovu_js_glyphs(table);
  monochrome_ = dozovu_js_mono() != 0;
}

Nanos WebPlatform::now() {
  return static_cast<Nanos>(std::llround(dozovu_js_now() * 1e6));
}

std::optional<Key> WebPlatform::readKey() {
  takeInAvailable();
  holdWhilePaused();
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  return k;
}

void WebPlatform::wait(std::optional<Nanos> deadline) {
  present();
  newInput_ = false;
  takeInAvailable();
  holdWhilePaused();
  while (!newInput_) {
    if (deadline && now() >= *deadline) return;
    dozovu_js_wait(deadline ? static_cast<double>(*deadline) / 1e6 : -1.0);
    takeInAvailable();
    holdWhilePaused();
  }
}

bool WebPlatform::takeBreak() {
  bool b = break_;
  break_ = false;
  return b;
}

std::optional<Nanos> WebPlatform::takePauseStart() {
  auto p = pauseStart_;
  pauseStart_.reset();
  return p;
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

void WebPlatform::takeInAvailable() {
  for (int e = dozovu_js_next_event(); e != kNone; e = dozovu_js_next_event()) process(e);
}

void WebPlatform::process(int event) {
  switch (event) {
    case kBreak:
      break_ = true;
      pausing_ = false;
      if (!hidden_) endPause();
      newInput_ = true;
      return;
    case kPauseKey:
      if (!pausing_) {
        pausing_ = true;
        beginPause(PauseCause::kPauseKey);
        present();
      }
      return;
    case kHidden:
      hidden_ = true;
      beginPause(PauseCause::kSuspend);
      return;
    case kVisible:
    case kFits:
      hidden_ = false;
      if (!pausing_) endPause();
      present();
      newInput_ = true;
      return;
    case kTooSmall:
      hidden_ = true;
      beginPause(PauseCause::kTooSmall);
      return;
    default:
      break;
  }
  if (event < 0 || event >= kExtended + 256) return;  // nothing the program knows
  if (pausing_) {
    pausing_ = false;  // the key that ends a pause is swallowed
    if (!hidden_) endPause();
  } else if (event >= kExtended) {
    queue_.push_back(Key::extended(static_cast<std::uint8_t>(event - kExtended)));
  } else if (event > 0) {
    queue_.push_back(Key::character(static_cast<std::uint8_t>(event)));
  }
  newInput_ = true;
}

void WebPlatform::holdWhilePaused() {
  // Nothing of the program runs until the pause is over; the clock goes on.
  while (pausing_ || hidden_) {
    dozovu_js_wait(-1.0);
    takeInAvailable();
  }
}

void WebPlatform::beginPause(PauseCause cause) {
  Nanos t = now();
  if (!pauseStart_) pauseStart_ = t;
  if (!open_) open_ = PauseReport{cause, t, t};
}

void WebPlatform::endPause() {
  if (!open_) return;
  open_->end = now();
  pauses_.add(*open_);
  open_.reset();
}

std::vector<PauseReport> WebPlatform::takePauseReports() {
  return pauses_.take();
}

}  // namespace dozovu
