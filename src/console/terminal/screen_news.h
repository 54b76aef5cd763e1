#pragma once
// ScreenNewsJudge: what a resize or a continue means for the input gate,
// decided once for the terminal backend and its tests: a suspension when
// the process was continued in the background, else whether the screen can
// be seen, after the view has taken the window again. No curses here.
#include <vector>

#include "console/platform.h"

namespace dozovu {

// What the signals say about the screen, for the backend's view to act on.
struct ScreenNews {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT we did not ask for
};

// The backend's side of it: the tty's foreground and the view.
class ScreenSide {
 public:
  virtual ~ScreenSide() = default;
  // The process group is the terminal's foreground one (or it cannot say).
  virtual bool inForeground() const = 0;
  // Continued after a stop we did not ask for: the view takes the
  // terminal's modes and size again (a continue covers a resize).
  virtual void continued() = 0;
  // The window may have changed size: the view takes it again.
  virtual void resized() = 0;
  // The screen cannot be seen (the window is too small for it).
  virtual bool hidden() const = 0;
};

class ScreenNewsJudge {
 public:
  explicit ScreenNewsJudge(ScreenSide& side) : side_(side) {}

  // The gate is to hear whether the screen can be seen at the next look,
  // news or not (at the start; back from a suspension, whose SIGWINCH went
  // to the shell).
  void tellFitNext() { tellFit_ = true; }
  // Puts what `news` means in front of `out`: a suspension for a continue
  // in the background (not a byte may go to the shell's terminal; the
  // screen is painted whole on the way back); else, when the screen may
  // have changed, whether it can be seen (kUnusable or kUsable, too small).
  void tell(const ScreenNews& news, std::vector<InputEvent>& out);

 private:
  ScreenSide& side_;
  bool tellFit_ = false;
};

}  // namespace dozovu
