#pragma once
// AnswerField: a typed answer on one row: characters echoed with the cursor
// after them, Backspace discards the whole answer, extended keys are ignored,
// Enter returns the text exactly as typed. Characters that would pass column 80
// are neither shown nor kept, so the text returned is the text on screen.
#include <string>

#include "widgets/context.h"

namespace dozovu {

class AnswerField {
 public:
  explicit AnswerField(Context& ctx) : ctx_(ctx) {}

  std::string readAnswer(int row, int column);

 private:
  Context& ctx_;
};

}  // namespace dozovu
