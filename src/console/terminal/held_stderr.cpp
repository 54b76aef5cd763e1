#include "console/terminal/held_stderr.h"

#include <stdio_ext.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "console/terminal/resources.h"

namespace dozovu::held_stderr {
namespace {

// Room for curses' few lines and the program's own; beyond it stdio writes
// out what it holds, as it would unbuffered.
std::array<char, std::size_t{8} * 1024> buffer;
bool holding = false;

// Curses' words just before its exit() for want of memory.
constexpr std::string_view kCursesNoMemory = "Out of memory";

// Runs before stdio writes out what it holds at exit.
void onExit() {
  if (!holding) return;
  if (text().find(kCursesNoMemory) != std::string_view::npos) {
    discard();
    std::fputs(kNoMemory, stderr);
    std::fputc('\n', stderr);
  }
  release();
}

}  // namespace

void hold() {
  if (holding) return;
  static bool exitHooked = false;
  if (!exitHooked) exitHooked = std::atexit(onExit) == 0;
  std::fflush(stderr);
  // glibc lets the buffering of a stream change after it has been used;
  // what it holds is then the text from the start of `buffer`.
  holding = std::setvbuf(stderr, buffer.data(), _IOFBF, buffer.size()) == 0;
}

std::string_view text() {
  if (!holding) return {};
  return std::string_view(buffer.data(), std::min(__fpending(stderr), buffer.size()));
}

void discard() {
  if (holding) __fpurge(stderr);
}

void release() {
  if (!holding) return;
  holding = false;
  std::fflush(stderr);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace dozovu::held_stderr
