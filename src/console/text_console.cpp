/*
 * Keeps a text screen as an in-memory grid of cells and turns key polls into blocking waits when
 * the caller has nothing else to do. Text goes from writeText through putBytes, which obeys
 * control codes, to putGlyph, which stores one cell and wraps through endLine and scrollUp. Keys
 * come from the input gate and may rest in holder_ between a test and a take. A break or an end of
 * program leaves by throwing ProgramEnd, so code after such a call does not run.
 */
#include "console/text_console.h"

#include <string>

#include "console/error_stop.h"
#include "console/program_end.h"
#include "console/text_functions.h"

namespace dozovu {

TextConsole::TextConsole(Platform& platform, InputGate& input, ClockService& clock)
    : platform_(platform), input_(input), clock_(clock) {
  platform_.attach(&screen_);
  // The callback captures this, so the destructor has to unhook it and the object cannot be
  // copied.
  clock_.setBreakCheck([this] { checkBreak(); });
}

void TextConsole::clearScreen() {
  for (auto& row : screen_.cells) row.fill(Cell{' ', screen_.attr});
  screen_.row = 1;
  screen_.column = 1;
}

void TextConsole::placeCursor(int row, int column, CallSite where) {
  if (row < 1 || row > Screen::kRows || column < 1 || column > screen_.width)
    throwRangeError(where);
  screen_.row = row;
  screen_.column = column;
}

void TextConsole::placeCursor(int row, int column, bool visible, CallSite where) {
  // Runs first, so a position out of range throws before the visibility changes.
  placeCursor(row, column, where);
  screen_.cursorVisible = visible;
}

void TextConsole::setColors(int foreground, int background, CallSite where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    throwRangeError(where);
  // Bits 0-3 hold the foreground, bits 4-6 the background and bit 7 the blink. Foreground 20 on
  // background 9 gives 0x04 | 0x80 | 0x10 = 0x94.
  screen_.attr = static_cast<std::uint8_t>((foreground & 0x0F) | (foreground >= 16 ? 0x80 : 0) |
                                           ((background & 0x07) << 4));
}

void TextConsole::setForeground(int foreground, CallSite where) {
  if (foreground < 0 || foreground > 31) throwRangeError(where);
  // Only the background bits survive; blink is set anew from the foreground, so 0x94 with
  // foreground 7 becomes 0x17.
  screen_.attr = static_cast<std::uint8_t>((screen_.attr & 0x70) | (foreground & 0x0F) |
                                           (foreground >= 16 ? 0x80 : 0));
}

void TextConsole::setWidth(int columns, CallSite where) {
  // Asking for the current width keeps the screen contents, and succeeds on a monochrome display
  // too.
  if (columns == screen_.width && (columns == 40 || columns == 80)) return;
  if ((columns != 40 && columns != 80) || isMonochrome()) throwRangeError(where);
  screen_.width = columns;
  // Set before clearScreen, which fills the cells with the current attribute.
  screen_.attr = 7;
  clearScreen();
}

void TextConsole::checkBreak() {
  if (!input_.takeBreak()) return;
  holder_.reset();
  while (input_.readKey()) {
  }
  endWithStatus(kExitBreak);
}

void TextConsole::writeText(std::string_view text) {
  checkBreak();
  // Output between two polls means the program is busy, so the next poll must not block.
  lastPollEmpty_ = false;
  // At column 78 of 80, three bytes fit (77 + 3 = 80) but four start a new line. Control codes
  // count as bytes here, and a text wider than the screen moves down even from column 1.
  if (screen_.column - 1 + static_cast<long>(text.size()) > screen_.width) endLine();
  putBytes(text);
}

void TextConsole::writeNumber(double value) {
  writeText(numberText(value));
}

void TextConsole::writeSpaces(int count) {
  // The double modulo keeps negative counts in range: -1 becomes 255, then 15 at width 80.
  int n = ((count % 256) + 256) % 256 % screen_.width;
  for (int i = 0; i < n; ++i) putGlyph(' ');
}

void TextConsole::putGlyph(std::uint8_t byte) {
  screen_.at(screen_.row, screen_.column) = Cell{byte, screen_.attr};
  // Wraps as soon as the last column is filled, so the next write finds a valid column.
  if (++screen_.column > screen_.width) endLine();
}

void TextConsole::putBytes(std::string_view text) {
  for (char ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    switch (byte) {
      case 7:
        clock_.startTone();
        break;
      case 9:
        // Blanks overwrite cells up to the next tab stop: column 6 gets three and ends at column
        // 9.
        for (int n = 8 - (screen_.column - 1) % 8; n > 0; --n) putGlyph(' ');
        break;
      case 10:
      case 13:
        endLine();
        break;
      case 11:
        screen_.row = 1;
        screen_.column = 1;
        break;
      case 12:
        clearScreen();
        break;
      case 28:
        // Past the last column the cursor goes on like a wrapped write.
        if (++screen_.column > screen_.width) endLine();
        break;
      case 29:
        if (screen_.column > 1) {
          --screen_.column;
        } else if (screen_.row > 1) {
          --screen_.row;
          screen_.column = screen_.width;
        }
        break;
      case 30:
        if (screen_.row > 1) --screen_.row;
        break;
      case 31:
        if (screen_.row < 24) ++screen_.row;
        break;
      default:
        putGlyph(byte);
    }
  }
}

void TextConsole::scrollUp() {
  // Rows 1 to 24 scroll; row 25 stays.
  for (int r = 1; r < 24; ++r) screen_.cells[r - 1] = screen_.cells[r];
  screen_.cells[23].fill(Cell{' ', screen_.attr});
}

void TextConsole::endLine() {
  // From row 24 or 25 the text scrolls and the cursor lands on row 24.
  if (screen_.row <= 23) {
    ++screen_.row;
  } else {
    screen_.row = 24;
    scrollUp();
  }
  screen_.column = 1;
}

bool TextConsole::isMonochrome() const {
  return platform_.monochrome();
}

void TextConsole::blockIfIdle() {
  if (lastPollEmpty_) input_.wait(clock_.nextWake());
}

bool TextConsole::keyWaiting() {
  // Blocking comes first, so a break or clock work that ended the wait is handled before the key
  // is read.
  blockIfIdle();
  checkBreak();
  clock_.safePoint();
  // A key already held is not replaced, so repeated tests lose nothing.
  if (!holder_) holder_ = input_.readKey();
  lastPollEmpty_ = !holder_;
  return holder_.has_value();
}

Key TextConsole::takeKey() {
  blockIfIdle();
  checkBreak();
  clock_.safePoint();
  std::optional<Key> key;
  // The held key is older than those in the gate, so it goes out first, and the swap empties the
  // holder.
  key.swap(holder_);
  if (!key) key = input_.readKey();
  lastPollEmpty_ = !key;
  return key.value_or(Key());
}

void TextConsole::waitForKey(const std::function<void()>& afterEmptyPoll) {
  while (!keyWaiting()) {
    if (afterEmptyPoll) afterEmptyPoll();
  }
}

Key TextConsole::takeNextKey() {
  for (;;) {
    Key key = takeKey();
    if (!key.empty()) return key;
  }
}

void TextConsole::endWithStatus(int status) {
  clock_.waitTonesDone();
  clock_.stopTick();
  // An 80-column screen keeps its last output. The fields are set directly because setWidth throws
  // on a monochrome display.
  if (screen_.width != 80) {
    screen_.width = 80;
    screen_.attr = 7;
    clearScreen();
  }
  screen_.cursorVisible = true;
  platform_.showLast();
  throw ProgramEnd{status};
}

void TextConsole::endProgram() {
  endWithStatus(kExitOk);
}

void TextConsole::stopWithError(int code, int site) {
  screen_.attr = 7;
  endLine();
  std::string line = "Error" + numberText(code) + " at pgm-ctr:" + numberText(site);
  // putBytes skips the break check, so a pending break cannot replace the error message.
  putBytes(line);
  // The line stays on the screen; it also goes where a log or a terminal
  // that cleared the screen still has it.
  platform_.reportAtEnd(line + "\n");
  endWithStatus(kExitErrorStop);
}

}  // namespace dozovu
