#pragma once
// How the screen model sits on a terminal of a given size, where the cursor
// is left when the program ends, and which form the 40-column title takes
// on a given terminal type. Pure decisions, shared by the terminal backend's
// drawing and its restore text.
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace dozovu {

enum class Fit {
  kWhole,         // all 25 rows, on the terminal's rows 1 to 25
  kWithoutRow24,  // 24 rows: model rows 1 to 23 on 1 to 23, row 25 on row 24
  kTooSmall,      // the notice stands in for the screen
};

// At least 80 columns and 25 rows: whole. Exactly 24 rows: without row 24,
// as long as the model's row 24 shows nothing (`row24Blank`). Else too small.
Fit fitOf(int lines, int columns, bool row24Blank);

// The terminal row (1-based) that shows model row `row`; 0 when it is not
// shown. A terminal too small for the screen shows the rows that fit.
int terminalRowOf(int row, Fit fit);

// A cell that shows nothing: a blank glyph on a black background.
bool showsBlank(const Cell& cell);
bool rowShowsBlank(const Screen& screen, int row);

// One character of a mark laid over the screen on the terminal (0-based).
struct MarkCell {
  int y;
  int x;
  char ch;
  bool operator==(const MarkCell&) const = default;
};
// Where a mark (the word that says a run is a rehearsal) stands: at the
// right end of row 24, which is blank on every screen of the test (row 25
// where the terminal does not show row 24), on those cells only that show
// nothing, so that it never covers a text of the test. None when the
// screen is too small to be shown.
std::vector<MarkCell> markCells(const Screen& screen, Fit fit, std::string_view mark);

// Where the cursor goes when the program ends: column 1 of the terminal row
// below the last row that shows something (row 1 on an empty screen). When
// that row is the terminal's last, the cursor stays on it and a line feed
// makes the room.
struct EndCursor {
  int row;  // terminal row, 1-based
  bool lineFeed;
  bool operator==(const EndCursor&) const = default;
};
EndCursor endCursorOf(const Screen& screen, Fit fit, int lines);

// Whether the 40-column title shows printable ASCII in its fullwidth forms;
// otherwise each character is followed by a blank. Fullwidth needs a UTF-8
// locale and a terminal whose fonts have the forms (not the Linux console).
bool fullwidthTitle(std::string_view term, bool utf8);

}  // namespace dozovu
