#pragma once
// TextConsole: the PC text screen and keyboard on the in-memory screen model:
// writing with the fit rule, wrap, control codes and line end; colours; the
// 40/80-column switch; non-waiting key input with a one-key holder; the break
// request; the orderly end and the error stop.
#include <functional>
#include <optional>
#include <string_view>

#include "console/clock_service.h"
#include "console/error_stop.h"
#include "console/input_gate.h"
#include "console/key.h"
#include "console/platform.h"
#include "console/screen.h"

namespace dozovu {

class TextConsole {
 public:
  // Hooks the break check into `clock`'s waits and beeps; keys come
  // through `input`.
  TextConsole(Platform& platform, InputGate& input, ClockService& clock);
  ~TextConsole() { clock_.setBreakCheck(nullptr); }
  TextConsole(const TextConsole&) = delete;
  TextConsole& operator=(const TextConsole&) = delete;

  const Screen& screen() const { return screen_; }
  int width() const { return screen_.width; }

  // Every cell blank in the current attribute; cursor to (1, 1).
  void clearScreen();
  void placeCursor(int row, int column, CallSite where = CallSite::here());
  void placeCursor(int row, int column, bool visible, CallSite where = CallSite::here());
  // Foreground 0..31 (16..31 blink), background 0..15 (shown modulo 8).
  void setColors(int foreground, int background, CallSite where = CallSite::here());
  void setForeground(int foreground, CallSite where = CallSite::here());
  // 40 or 80 columns; a change clears to light grey on black, cursor (1, 1).
  void setWidth(int columns, CallSite where = CallSite::here());

  // Break check, fit rule, then each byte written or obeyed as a control code.
  void writeText(std::string_view text);
  // writeText of numberText(value).
  void writeNumber(double value);
  // (count mod 256) mod width blanks, with wrap; no break check, no fit rule.
  void writeSpaces(int count);
  void endLine();

  bool isMonochrome() const;

  // Break check and safe point, then: is a key in the holder, or can one be
  // moved there?
  bool keyWaiting();
  // Break check and safe point, then the held key or the next one; empty
  // when there is none.
  Key takeKey();

  // The program's waits for a key, where the blocking happens: each poll
  // that finds nothing makes the next one block (blockIfIdle) until input
  // arrives or the clock has something due, which looks the same as polling
  // without pause. waitForKey polls until a key is waiting and leaves it
  // there, running `afterEmptyPoll` after each poll that found none;
  // takeNextKey polls until it takes one.
  void waitForKey(const std::function<void()>& afterEmptyPoll = {});
  Key takeNextKey();

  [[noreturn]] void endProgram();
  // A break request, if one came in: waiting keys are discarded, nothing is
  // written, and the program ends with exit status 130. Taken at every text
  // output, key poll, clock tick of a wait and end of a beep tone.
  void checkBreak();
  // "Error N at pgm-ctr: SITE", then the orderly end (exit status 3).
  [[noreturn]] void stopWithError(int code, int site);

 private:
  [[noreturn]] void endWithStatus(int status);
  void putBytes(std::string_view text);
  void putGlyph(std::uint8_t byte);
  void scrollUp();
  void blockIfIdle();

  Platform& platform_;
  InputGate& input_;
  ClockService& clock_;
  Screen screen_;
  std::optional<Key> holder_;
  // The last key poll found nothing: the next one may block until something
  // can change, which looks the same as polling without pause.
  bool lastPollEmpty_ = false;
};

}  // namespace dozovu
