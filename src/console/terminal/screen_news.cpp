#include "console/terminal/screen_news.h"

namespace dozovu {

void ScreenNewsJudge::tell(const ScreenNews& news, std::vector<InputEvent>& out) {
  if (news.continued && !side_.inForeground()) {
    // Stopped from outside, then continued in the background: the gate
    // suspends (one pause until fg).
    out.insert(out.begin(), InputEvent::of(InputEvent::Type::kSuspend));
    return;
  }
  if (news.continued) {
    side_.continued();
  } else if (news.resized) {
    side_.resized();
  } else if (!tellFit_) {
    return;
  }
  tellFit_ = false;
  out.insert(out.begin(), InputEvent::of(side_.hidden() ? InputEvent::Type::kUnusable
                                                        : InputEvent::Type::kUsable,
                                         PauseCause::kTooSmall));
}

}  // namespace dozovu
