/*
 * Builds double-line frames cell by cell, and the answer boxes and blanked areas of the test
 * screens from them. Every cell goes through writeLineAt, so each one is followed by a safe point;
 * drawFrame holds busy at 1 meanwhile.
 */
#include "widgets/frames.h"

#include <string>

namespace dozovu {
namespace {

void piece(Context& ctx, int row, int column, char code) {
  ctx.writeLineAt(row, column, std::string_view(&code, 1));
}

void blanks(Context& ctx, int row, int column, int count) {
  ctx.writeLineAt(row, column, std::string(static_cast<std::size_t>(count), ' '));
}

}  // namespace

void drawFrameCells(Context& ctx, int left, int top, int right, int bottom, int sideBottom) {
  for (int c = left; c <= right - 1; ++c) {
    piece(ctx, top, c, kHorizontal);
    piece(ctx, bottom, c, kHorizontal);
  }
  for (int r = top + 1; r <= sideBottom; ++r) {
    piece(ctx, r, left, kVertical);
    piece(ctx, r, right, kVertical);
  }
  // Corners come last because the edges also write to the left corners, and sides that run to the
  // bottom row write to both bottom ones.
  piece(ctx, top, left, kTopLeft);
  piece(ctx, bottom, left, kBottomLeft);
  piece(ctx, top, right, kTopRight);
  piece(ctx, bottom, right, kBottomRight);
}

void drawFrame(Context& ctx, int left, int top, int width, int height) {
  ctx.state.busy = 1;
  drawFrameCells(ctx, left, top, left + width, top + height, top + height);
  ctx.state.busy = 0;
}

void drawScreenFrame(Context& ctx) {
  drawFrame(ctx, 1, 1, 78, 22);
}

void drawSeriesAnswerBox(Context& ctx) {
  // Blanks columns 40 to 54, which takes in the box's right edge in column 45, so the frame has to
  // be drawn afterwards.
  blanks(ctx, 15, 40, 15);
  drawFrame(ctx, 38, 14, 7, 2);
}

void drawLetterAnswerBox(Context& ctx) {
  blanks(ctx, 15, 34, 18);
  drawFrame(ctx, 35, 14, 4, 2);
}

void drawProblemAnswerBox(Context& ctx) {
  blanks(ctx, 21, 35, 19);
  drawFrame(ctx, 35, 20, 10, 2);
}

void clearProblemText(Context& ctx) {
  for (int r = 9; r <= 17; ++r) blanks(ctx, r, 5, 68);
}

}  // namespace dozovu
