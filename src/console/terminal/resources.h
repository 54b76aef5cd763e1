#pragma once
// What start-up may run short of, file descriptors and memory, each with
// the one line that says so. Checked before the terminal is taken, so that
// a shortage is named as such rather than as a terminal curses cannot set
// up. No curses here.
#include <cerrno>
#include <cstddef>

namespace dozovu {

inline constexpr const char* kNoDescriptors =
    "dozovu: nelze otevrit dalsi soubor, otevrenych souboru je prilis mnoho.";
inline constexpr const char* kNoMemory = "dozovu: nedostatek pameti.";

// Whether `err` (an errno value) says that no file descriptor is left.
inline bool outOfDescriptors(int err) {
  return err == EMFILE || err == ENFILE;
}

// Descriptors the terminal backend opens when it takes the terminal: the
// signals' self-pipe (two), the handlers' own description of the terminal,
// and the terminfo entry curses reads once more.
inline constexpr int kDescriptorsToTake = 4;

// True when fewer than `count` more descriptors can be opened now (found by
// duplicating `fd` that often and closing the copies again).
bool descriptorsShort(int fd, int count);

// Address space the program may still take once it starts: curses' screens
// and tables, the run's own data, the stack, glibc's growth steps, with a
// margin (bench/README.md, startup, has the measurement).
inline constexpr std::size_t kMemoryToRun = std::size_t{2} * 1024 * 1024;

// True when `bytes` of address space cannot be had now (a mapping made and
// given back at once, never touched: it costs no memory, only counts
// against ulimit -v and -d).
bool memoryShort(std::size_t bytes);

// The program's end for want of memory, wherever it comes (the new-handler):
// the terminal back, kNoMemory on stderr, exit status 1. Allocates nothing;
// a bad_alloc thrown instead could end in std::terminate and its own
// message (no memory left for the exception itself, or a noexcept function
// on the way out).
[[noreturn]] void endForWantOfMemory() noexcept;

}  // namespace dozovu
