#pragma once
// Double-line frames: the general drawFrame and the fixed frames and blanking
// operations of the test screens. Frames take the colour in effect and leave
// their interior alone; TestState.busy is 1 while one is drawn.
#include "widgets/context.h"

namespace dozovu {

// Right edge in column left + width, bottom edge on row top + height.
void drawFrame(Context& ctx, int left, int top, int width, int height);
// The cells of a frame with its corners on rows top and bottom, columns left
// and right: the top and bottom edges, then the sides on the rows below the
// top one to sideBottom, then the corners. Leaves TestState.busy as it is, so that each
// caller keeps its own order around it.
void drawFrameCells(Context& ctx, int left, int top, int right, int bottom, int sideBottom);
// Rows 1 to 23, columns 1 to 79.
void drawScreenFrame(Context& ctx);
// Blank the previous answer, then the box around the answer field.
void drawSeriesAnswerBox(Context& ctx);   // field at (15, 40)
void drawLetterAnswerBox(Context& ctx);   // field at (15, 37)
void drawProblemAnswerBox(Context& ctx);  // field at (21, 37)
// Columns 5 to 72 of rows 9 to 17 become blanks.
void clearProblemText(Context& ctx);

// Byte codes of the box pieces (CP437).
inline constexpr char kTopLeft = static_cast<char>(201);
inline constexpr char kTopRight = static_cast<char>(187);
inline constexpr char kBottomLeft = static_cast<char>(200);
inline constexpr char kBottomRight = static_cast<char>(188);
inline constexpr char kHorizontal = static_cast<char>(205);
inline constexpr char kVertical = static_cast<char>(186);

}  // namespace dozovu
