/*
 * Reads one line of typing, echoing each key and keeping two parallel texts: the answer in screen
 * codes, which is returned, and the UTF-8 in keyed_, which lasts until the next call. Each
 * accepted change goes to the console first, then to the widget observer, then to the clock's safe
 * point.
 */
#include "widgets/answer_field.h"

#include <algorithm>

#include "console/glyphs.h"

namespace dozovu {

std::string AnswerField::readAnswer(int row, int column) {
  TextConsole& con = ctx_.console;
  std::string answer;
  keyed_.clear();
  int typed = 0;
  int working = column;

  // Once the row is full the cursor rests on its last cell.
  auto cursorAt = [&](bool visible) {
    con.placeCursor(row, std::min(working, con.width()), visible);
  };
  if (ctx_.widgets) ctx_.widgets->fieldOpened();
  for (;;) {
    cursorAt(true);
    con.waitForKey([&] { cursorAt(true); });
    Key key = con.takeKey();
    if (key.empty() || key.isExtended()) continue;
    std::uint8_t c = key.characterCode();
    if (c == 13) {
      cursorAt(false);
      if (ctx_.widgets) ctx_.widgets->widgetClosed();
      return answer;
    }
    if (c == 8) {
      answer.clear();
      keyed_.clear();
      con.placeCursor(row, column);
      // `typed` counts the echoed cells, so exactly those are blanked; the next pass puts the
      // cursor back at `column`.
      con.writeSpaces(typed);
      working = column;
      typed = 0;
      if (ctx_.widgets) ctx_.widgets->fieldChanged(answer);
      ctx_.clock.safePoint();
      continue;
    }
    // The row ends at column 80: nothing more is taken once it is full.
    if (working > con.width()) continue;
    answer.push_back(static_cast<char>(c));
    keyed_ += utf8Of(key.typedCharacter() != 0 ? key.typedCharacter() : glyphOf(c));
    con.placeCursor(row, working, true);
    con.writeText(key.text());
    con.endLine();
    ++working;
    ++typed;
    if (ctx_.widgets) ctx_.widgets->fieldChanged(answer);
    ctx_.clock.safePoint();
  }
}

}  // namespace dozovu
