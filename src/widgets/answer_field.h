#pragma once
// AnswerField: a typed answer on one row: characters echoed with the cursor
// after them, Backspace discards the whole answer, extended keys are ignored,
// Enter returns the text exactly as typed. Characters that would pass column 80
// are neither shown nor kept, so the text returned is the text on screen. A
// letter the screen shows without its mark (ě as e) is kept as keyed beside
// the text (keyed()).
#include <string>

#include "widgets/context.h"

namespace dozovu {

class AnswerField {
 public:
  explicit AnswerField(Context& ctx) : ctx_(ctx) {}

  std::string readAnswer(int row, int column);
  // What was keyed for the text readAnswer returned last, as UTF-8: each
  // character as typed ("světlo" where the text is "svetlo").
  const std::string& keyed() const { return keyed_; }

 private:
  Context& ctx_;
  std::string keyed_;
};

}  // namespace dozovu
