/*
 * Maps the 25-row screen model onto a terminal of a given size, keeping no state of its own. The
 * Fit chosen by fitOf goes to the other functions, and terminalRowOf turns model rows into
 * terminal rows for both the mark and the final cursor. Blankness is judged by what a cell shows,
 * not by its stored byte.
 */
#include "console/terminal_fit.h"

#include <algorithm>

#include "console/glyphs.h"

namespace dozovu {

Fit fitOf(int lines, int columns, bool row24Blank) {
  if (columns < Screen::kMaxWidth || lines < Screen::kRows - 1) return Fit::kTooSmall;
  if (lines >= Screen::kRows) return Fit::kWhole;
  return row24Blank ? Fit::kWithoutRow24 : Fit::kTooSmall;
}

int terminalRowOf(int row, Fit fit) {
  if (row < 1 || row > Screen::kRows) return 0;
  if (fit != Fit::kWithoutRow24 || row <= 23) return row;
  return row == Screen::kRows ? 24 : 0;
}

bool showsBlank(const Cell& cell) {
  return asciiGlyphOf(cell.ch) == ' ' && backgroundOf(cell.attr) == 0;
}

bool rowShowsBlank(const Screen& screen, int row) {
  // The row must be 1 to Screen::kRows, as it becomes an index directly. Cells beyond the current
  // width are not looked at.
  const auto& cells = screen.cells[static_cast<std::size_t>(row - 1)];
  return std::all_of(cells.begin(), cells.begin() + screen.width, showsBlank);
}

std::vector<MarkCell> markCells(const Screen& screen, Fit fit, std::string_view mark) {
  std::vector<MarkCell> out;
  if (fit == Fit::kTooSmall || mark.empty() || mark.size() > std::size_t{Screen::kMaxWidth}) {
    return out;
  }
  const int row = fit == Fit::kWhole ? 24 : Screen::kRows;
  // Either choice gives y 23: row 24 maps to itself, and row 25 moves up to 24.
  const int y = terminalRowOf(row, fit) - 1;
  const int first = Screen::kMaxWidth - static_cast<int>(mark.size());
  for (std::size_t i = 0; i < mark.size(); ++i) {
    const int x = first + static_cast<int>(i);
    // At 40 columns each cell is two terminal columns wide.
    const int column = screen.width == 40 ? x / 2 + 1 : x + 1;
    if (showsBlank(screen.at(row, column))) out.push_back(MarkCell{y, x, mark[i]});
  }
  return out;
}

EndCursor endCursorOf(const Screen& screen, Fit fit, int lines) {
  if (lines < 1) return EndCursor{1, false};
  // Terminal rows follow the model's order: the first row from the bottom
  // that shows something is the last one.
  int last = 0;
  for (int r = Screen::kRows; r >= 1 && last == 0; --r) {
    int t = terminalRowOf(r, fit);
    // Rows that are hidden or below the terminal's end must not count.
    if (t > 0 && t <= lines && !rowShowsBlank(screen, r)) last = t;
  }
  if (last >= lines) return EndCursor{lines, true};
  return EndCursor{last + 1, false};
}

bool fullwidthTitle(std::string_view term, bool utf8) {
  // The Linux console's fonts have no fullwidth forms: linux, linux-16color...
  return utf8 && !term.starts_with("linux");
}

}  // namespace dozovu
