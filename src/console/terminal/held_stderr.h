#pragma once
// Curses writes to stderr on its own: warnings about a damaged terminfo
// entry, and "Out of memory" just before it calls exit(). From the
// terminal's checks until the terminal is given back, stderr is held in a
// buffer of the program's own, so that such text never lands in the middle
// of the screen and never reaches the person as curses put it. No curses
// here.
#include <string_view>

namespace dozovu::held_stderr {

// From now on stderr is kept back until release(). An exit() meanwhile
// (curses', for want of memory) gives the program's own line in place of
// curses' message. Calling it again does nothing.
void hold();
// What has been written to stderr since hold() or the last discard().
std::string_view text();
// Forgets what is held (curses' warnings, once judged).
void discard();
// Writes out what is held; stderr writes at once again.
void release();

}  // namespace dozovu::held_stderr
