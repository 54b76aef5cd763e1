#pragma once
// The program leaves its run by throwing ProgramEnd; main and the test
// harness catch it, restore the terminal and exit with `status`.

namespace dozovu {

struct ProgramEnd {
  int status;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoTerminal = 1;  // no usable terminal at start, or it was lost
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrorStop = 3;
// The run's record could not be written whole (instead of 0 or 130).
inline constexpr int kExitRecordFault = 4;
// After a break (Ctrl+C, SIGINT), as shells report an interrupted program.
inline constexpr int kExitBreak = 130;

}  // namespace dozovu
