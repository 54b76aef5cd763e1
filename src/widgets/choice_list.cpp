/*
 * Draws a framed list and loops on keys until Enter, leaving the result in the shared
 * TestState.selection. The bounds are checked before anything is drawn, the selection is brought
 * into range before the observer hears of it, and each key is followed by a full redraw.
 */
#include "widgets/choice_list.h"

#include "widgets/frames.h"

namespace dozovu {

void ChoiceList::drawEntry(int left, int top, const std::vector<std::string>& entries, int i) {
  ctx_.console.placeCursor(top + i - 1, left);
  ctx_.console.writeText(entries[static_cast<std::size_t>(i - 1)]);
  ctx_.console.endLine();
  ctx_.clock.safePoint();
}

void ChoiceList::choose(int left, int top, int width, const std::vector<std::string>& entries) {
  TextConsole& con = ctx_.console;
  TestState& state = ctx_.state;
  const int count = static_cast<int>(entries.size());

  state.busy = 1;
  con.setColors(0, 7);
  // The frame lies one cell outside the entries, hence the minimum of 2. With left 2 the width may
  // reach 76, and with top 2 there is room for 21 entries. A refused list leaves the selection
  // unchanged and reports nothing to the observer.
  if (left < 2 || top < 2 || left + width > 78 || top + count > 23 || count < 1) {
    state.busy = 0;
    return;
  }

  // The sides stop above the bottom edge, unlike drawFrame's.
  drawFrameCells(ctx_, left - 1, top - 1, left + width, top + count, top + count - 1);

  if (state.selection <= 0) state.selection = 1;
  // A selection carried from a longer list starts on the last entry.
  if (state.selection > count) state.selection = count;
  state.busy = 0;
  if (ctx_.widgets) ctx_.widgets->listOpened(left, top, width, entries, state.selection);

  for (;;) {
    for (int i = 1; i <= count; ++i) {
      con.setColors(0, 7);
      drawEntry(left, top, entries, i);
    }
    // Drawn last, over its normal copy, so the previous highlight is gone without being tracked.
    con.setColors(7, 0);
    drawEntry(left, top, entries, state.selection);

    con.waitForKey();
    const int before = state.selection;
    switch (listCode(con.takeKey())) {
      case kEnter:
        if (ctx_.widgets) ctx_.widgets->widgetClosed();
        return;
      case kUp:
        state.selection = state.selection == 1 ? count : state.selection - 1;
        break;
      case kDown:
        state.selection = state.selection == count ? 1 : state.selection + 1;
        break;
      case kHome:
        state.selection = 1;
        break;
      case kEnd:
        state.selection = count;
        break;
      default:
        break;
    }
    // Home on the first entry, or Up in a list of one, changes nothing and is not reported.
    if (ctx_.widgets && state.selection != before) ctx_.widgets->selectionMoved(state.selection);
  }
}

}  // namespace dozovu
